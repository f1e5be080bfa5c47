// The two music loops. Each is a 16-bar song (pad chords, bass, an
// arpeggio, a lead melody and soft percussion) rendered once with its
// release and reverb tails folded back onto the start, so the loop repeats
// without a seam.

#include "Sounds.h"

#include <vector>

using namespace synth;

namespace {

const int kRate = 22050;

// One bar's harmony: bass note and a four-note pad voicing (MIDI numbers).
struct Chord {
    int bass;
    int pad[4];
};

// One melody note: start and length in beats from the song start.
struct MelodyNote {
    float beat;
    float beats;
    int note;  // MIDI number, 0 = rest
};

// Builds absolute melody notes from per-bar rhythms written as
// (length, note) pairs that fill four beats.
std::vector<MelodyNote> melodyFromBars(const std::vector<std::vector<std::pair<float, int>>> &bars)
{
    std::vector<MelodyNote> out;
    for (size_t b = 0; b < bars.size(); ++b) {
        float beat = 4.0f * b;
        for (auto &p : bars[b]) {
            if (p.second > 0) out.push_back({beat, p.first, p.second});
            beat += p.first;
        }
    }
    return out;
}

struct Song {
    int bpm;
    std::vector<Chord> chords;  // one per bar
    std::vector<MelodyNote> melody;
    bool bouncyBass;  // eighth-note bass instead of halves
    bool marimbaArp;  // marimba arpeggio instead of e-piano
    uint32_t seed;
};

Signal renderSong(const Song &song)
{
    const int bars = (int)song.chords.size();
    const int samplesPerBeat = kRate * 60 / song.bpm;  // exact for our tempos
    const size_t loop = (size_t)samplesPerBeat * 4 * bars;
    const double beat = (double)samplesPerBeat / kRate;
    Signal s = makeSignal(kRate, (float)(loop / (double)kRate + 4.0));
    Rng rng(song.seed);
    auto humanise = [&]() { return rng.uniform() * 0.008; };

    for (int b = 0; b < bars; ++b) {
        const Chord &c = song.chords[b];
        double bar = b * 4 * beat;
        // Pad: the whole bar, slightly spread across the stereo field.
        for (int v = 0; v < 4; ++v)
            softPad(&s, {bar, 4 * beat - 0.05, midiHz((float)c.pad[v]), 0.075f, -0.5f + v / 3.0f});
        // Bass.
        if (song.bouncyBass) {
            const int pattern[8] = {0, 12, 7, 12, 0, 12, 7, 10};
            for (int e = 0; e < 8; ++e) {
                int note = c.bass + (pattern[e] == 10 ? 7 : pattern[e]);
                float g = e % 2 == 0 ? 0.34f : 0.2f;
                roundBass(&s, {bar + e * 0.5 * beat + humanise(), 0.38 * beat, midiHz((float)note), g, 0.0f});
            }
        } else {
            roundBass(&s, {bar, 1.8 * beat, midiHz((float)c.bass), 0.36f, 0.0f});
            roundBass(&s, {bar + 2 * beat, 1.3 * beat, midiHz((float)(c.bass + 7)), 0.26f, 0.0f});
            roundBass(&s, {bar + 3.5 * beat, 0.45 * beat, midiHz((float)(c.bass + 12)), 0.18f, 0.0f});
        }
        // Arpeggio in eighths over the pad voicing, an octave up.
        const int order[8] = {0, 1, 2, 3, 2, 1, 3, 2};
        for (int e = 0; e < 8; ++e) {
            int note = c.pad[order[e]] + 12;
            float g = (e % 2 == 0 ? 0.11f : 0.075f) * (0.9f + 0.2f * rng.uniform());
            float pan = e % 2 == 0 ? -0.35f : 0.35f;
            Note n{bar + e * 0.5 * beat + humanise(), 0.45 * beat, midiHz((float)note), g, pan};
            if (song.marimbaArp)
                marimba(&s, n);
            else
                electricPiano(&s, n);
        }
        // Percussion: shaker on the off-beats throughout; kick and brush
        // come in after the first four bars.
        for (int e = 0; e < 8; ++e) {
            float g = e % 2 == 1 ? 0.07f : 0.035f;
            shaker(&s, bar + e * 0.5 * beat + humanise(), g, 0.4f, song.seed + b * 8 + e);
        }
        if (b >= 4) {
            softKick(&s, bar, 0.3f);
            softKick(&s, bar + 2 * beat, 0.24f);
            if (song.bouncyBass) softKick(&s, bar + 2.5 * beat, 0.12f);
            brushSnare(&s, bar + beat, 0.07f, song.seed * 3 + b);
            brushSnare(&s, bar + 3 * beat, 0.08f, song.seed * 5 + b);
        }
    }
    for (const MelodyNote &m : song.melody) {
        double start = m.beat * beat + humanise();
        ocarinaLead(&s, {start, m.beats * beat * 0.92, midiHz((float)m.note), 0.2f, 0.05f});
    }
    reverb(&s, 0.86f, 0.35f, 0.32f);
    wrapLoop(&s, loop);
    normalise(&s, 0.7f);
    return s;
}

}  // namespace

// D major, 84 beats per minute: an unhurried evening tune.
Signal renderMenuMusic()
{
    Song song;
    song.bpm = 84;
    song.bouncyBass = false;
    song.marimbaArp = false;
    song.seed = 1984;
    const Chord Dmaj7{38, {57, 61, 62, 66}}, Bm7{47, {54, 57, 59, 62}}, Gmaj7{43, {55, 59, 62, 66}},
        A{45, {57, 61, 64, 69}}, Fsm7{42, {57, 61, 64, 66}}, A7{45, {55, 61, 64, 69}}, DoverFs{42, {57, 62, 66, 69}},
        Em7{40, {55, 59, 62, 64}};
    std::vector<Chord> chords{Dmaj7, Bm7,  Gmaj7, A,       Dmaj7, Fsm7, Gmaj7, A7,
                              Bm7,   Fsm7, Gmaj7, DoverFs, Em7,   A7,   Dmaj7, A7};
    song.chords.swap(chords);
    song.melody = melodyFromBars({
        {{1.5f, 78}, {0.5f, 76}, {1, 74}, {1, 69}},
        {{1.5f, 71}, {0.5f, 73}, {1, 74}, {1, 78}},
        {{1, 76}, {0.5f, 74}, {0.5f, 71}, {2, 74}},
        {{1, 73}, {0.5f, 71}, {0.5f, 69}, {2, 76}},
        {{1.5f, 78}, {0.5f, 81}, {1, 78}, {1, 76}},
        {{1.5f, 73}, {0.5f, 76}, {2, 81}},
        {{1, 79}, {0.5f, 78}, {0.5f, 76}, {1, 74}, {1, 71}},
        {{1, 73}, {1, 76}, {1, 79}, {1, 76}},
        {{1.5f, 74}, {0.5f, 73}, {2, 71}},
        {{1, 69}, {1, 73}, {2, 76}},
        {{1, 74}, {0.5f, 71}, {0.5f, 74}, {2, 78}},
        {{1.5f, 81}, {0.5f, 78}, {2, 74}},
        {{1, 79}, {0.5f, 78}, {0.5f, 76}, {2, 71}},
        {{1, 73}, {1, 76}, {1, 81}, {1, 79}},
        {{3, 78}, {1, 76}},
        {{1.5f, 76}, {0.5f, 74}, {1, 73}, {1, 69}},
    });
    return renderSong(song);
}

// F major, 100 beats per minute: a light, bouncing tune for play.
Signal renderGameMusic()
{
    Song song;
    song.bpm = 100;
    song.bouncyBass = true;
    song.marimbaArp = true;
    song.seed = 2601;
    const Chord F{41, {57, 60, 65, 69}}, CoverE{40, {55, 60, 64, 67}}, Dm7{38, {57, 60, 62, 65}},
        Bbmaj7{46, {58, 62, 65, 69}}, Gm7{43, {58, 62, 65, 67}}, C7{36, {58, 60, 64, 67}}, Am7{45, {57, 60, 64, 67}},
        FoverA{45, {57, 60, 65, 69}}, Fmaj7{41, {57, 60, 64, 65}}, C9{36, {58, 62, 64, 67}};
    std::vector<Chord> chords{F, CoverE, Dm7, Bbmaj7, Gm7, C7, F, C7, Dm7, Am7, Bbmaj7, FoverA, Gm7, C7, Fmaj7, C9};
    song.chords.swap(chords);
    song.melody = melodyFromBars({
        {{0.5f, 72}, {0.5f, 69}, {0.5f, 72}, {1, 77}, {0.5f, 76}, {0.5f, 74}, {0.5f, 72}},
        {{1, 74}, {0.5f, 76}, {1.5f, 79}, {1, 76}},
        {{0.5f, 77}, {0.5f, 76}, {0.5f, 74}, {0.5f, 72}, {1, 69}, {1, 72}},
        {{1.5f, 74}, {0.5f, 72}, {2, 69}},
        {{0.5f, 70}, {0.5f, 74}, {0.5f, 77}, {1, 79}, {0.5f, 77}, {1, 74}},
        {{1, 76}, {0.5f, 79}, {1, 82}, {0.5f, 79}, {1, 76}},
        {{1.5f, 77}, {0.5f, 76}, {0.5f, 77}, {1.5f, 81}},
        {{1, 79}, {1, 76}, {1, 72}, {1, 0}},
        {{0.5f, 69}, {0.5f, 74}, {0.5f, 77}, {1, 81}, {0.5f, 79}, {1, 77}},
        {{1, 76}, {0.5f, 72}, {0.5f, 76}, {2, 81}},
        {{0.5f, 77}, {0.5f, 79}, {0.5f, 81}, {0.5f, 77}, {2, 74}},
        {{1, 72}, {1, 77}, {1, 81}, {1, 79}},
        {{1.5f, 82}, {0.5f, 81}, {1, 79}, {1, 74}},
        {{1, 76}, {0.5f, 77}, {0.5f, 79}, {1, 76}, {1, 72}},
        {{1.5f, 81}, {0.5f, 79}, {2, 77}},
        {{1, 79}, {0.5f, 77}, {0.5f, 76}, {1, 72}, {1, 0}},
    });
    return renderSong(song);
}
