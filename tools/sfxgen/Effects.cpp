// Sound effects and the studio jingle.

#include "Sounds.h"

#include <algorithm>

using namespace synth;

namespace {

const int kRate = 22050;

// Ball hitting a wall: a low thump with a short knock of filtered noise.
Signal bang()
{
    Signal s = makeSignal(kRate, 0.35f);
    Rng rng(11);
    Svf bp;
    float p = 0.0f;
    for (size_t i = 0; i < samplesOf(s); ++i) {
        float t = (float)i / kRate;
        float hz = 70.0f + 110.0f * std::exp(-t / 0.025f);
        p += hz / kRate;
        float body = std::sin(kTwoPi * p) * std::exp(-t / 0.07f);
        float band = 0.0f;
        bp.run(rng.bipolar(), 900.0f, 1.2f, kRate, nullptr, &band, nullptr);
        float knock = band * std::exp(-t / 0.018f) * 0.8f;
        s.l[i] = (body + knock) * std::min(1.0f, t / 0.001f);
    }
    return s;
}

// Star collected: two bright bell notes, a fifth apart.
Signal bell()
{
    Signal s = makeSignal(kRate, 1.4f);
    bellTone(&s, {0.0, 0.0, midiHz(88), 0.8f, -1.0f});
    bellTone(&s, {0.07, 0.0, midiHz(95), 0.6f, -1.0f});
    return s;
}

// Something refused: two soft falling square-ish tones.
Signal error()
{
    Signal s = makeSignal(kRate, 0.5f);
    const float notes[2] = {57.0f, 52.0f};
    for (int n = 0; n < 2; ++n) {
        double start = n * 0.16;
        float p = 0.0f;
        OnePole lp;
        for (size_t k = 0; k < (size_t)(0.2 * kRate); ++k) {
            float t = (float)k / kRate;
            p += midiHz(notes[n]) / kRate;
            float sq = std::tanh(4.0f * std::sin(kTwoPi * p));
            float env = std::min(1.0f, t / 0.005f) * std::exp(-t / 0.09f);
            size_t i = (size_t)(start * kRate) + k;
            if (i < samplesOf(s)) s.l[i] += lp.lowpass(sq, 1500.0f, kRate) * env;
        }
    }
    return s;
}

// Level finished or code accepted: a rising major arpeggio on e-piano and
// bells over a held chord.
Signal finish()
{
    Signal s = makeSignal(kRate, 2.2f);
    const int arp[5] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; ++i) {
        electricPiano(&s, {i * 0.09, 0.9 - i * 0.09, midiHz((float)arp[i]), 0.35f, -1.0f});
        bellTone(&s, {i * 0.09, 0.0, midiHz((float)arp[i] + 12), 0.12f, -1.0f});
    }
    for (int note : {60, 64, 67}) softPad(&s, {0.0, 0.8, midiHz((float)note), 0.25f, -1.0f});
    return s;
}

// Flick jump: a quick upward swoop.
Signal jump()
{
    Signal s = makeSignal(kRate, 0.28f);
    float p = 0.0f;
    for (size_t i = 0; i < samplesOf(s); ++i) {
        float t = (float)i / kRate;
        float hz = 260.0f + 620.0f * (1.0f - std::exp(-t / 0.08f));
        p += hz / kRate;
        float x = std::sin(kTwoPi * p) + 0.2f * std::sin(2.0f * kTwoPi * p);
        s.l[i] = x * std::min(1.0f, t / 0.004f) * std::exp(-t / 0.09f);
    }
    return s;
}

// Interface tick (buttons, keys): a short, soft wooden click.
Signal menuOver()
{
    Signal s = makeSignal(kRate, 0.09f);
    marimba(&s, {0.0, 0.0, midiHz(84), 1.0f, -1.0f});
    return s;
}

// Entering a portal: a shimmering rise with a whoosh of air.
Signal portalIn()
{
    Signal s = makeSignal(kRate, 1.0f);
    Rng rng(23);
    Svf bp;
    float p1 = 0.0f, p2 = 0.0f;
    for (size_t i = 0; i < samplesOf(s); ++i) {
        float t = (float)i / kRate;
        float hz = 300.0f * std::pow(4.0f, t);
        p1 += hz / kRate;
        p2 += hz * 1.503f / kRate;
        float wobble = std::sin(kTwoPi * 9.0f * t);
        float tone = std::sin(kTwoPi * p1 + 1.5f * wobble) * 0.6f + std::sin(kTwoPi * p2) * 0.3f;
        float band = 0.0f;
        bp.run(rng.bipolar(), 600.0f + 2500.0f * t, 2.0f, kRate, nullptr, &band, nullptr);
        float env = std::sin(kPi * std::min(1.0f, t / 0.95f));
        s.l[i] = (tone + band * 0.7f) * env;
    }
    return s;
}

// Slide of a panel or screen: filtered noise sweeping up (or down).
Signal swoosh(float seconds, float fromHz, float toHz, uint32_t seed)
{
    Signal s = makeSignal(kRate, seconds);
    Rng rng(seed);
    Svf bp;
    size_t n = samplesOf(s);
    for (size_t i = 0; i < n; ++i) {
        float u = (float)i / n;
        float hz = fromHz * std::pow(toHz / fromHz, u);
        float band = 0.0f;
        bp.run(rng.bipolar(), hz, 1.6f, kRate, nullptr, &band, nullptr);
        float env = std::pow(std::sin(kPi * u), 1.5f);
        s.l[i] = band * env;
    }
    return s;
}

// Studio jingle: a warm G major ninth spread upward, capped by a bell.
Signal tavmere()
{
    Signal s = makeSignal(kRate, 2.6f);
    const int notes[6] = {55, 62, 67, 71, 74, 81};
    for (int i = 0; i < 6; ++i) {
        float pan = -0.6f + 0.24f * i;
        electricPiano(&s, {i * 0.11, 1.3 - i * 0.11, midiHz((float)notes[i]), 0.3f, pan});
        softPad(&s, {i * 0.11, 1.2 - i * 0.11, midiHz((float)notes[i]), 0.18f, pan});
    }
    roundBass(&s, {0.0, 1.3, midiHz(43), 0.35f, 0.0f});
    bellTone(&s, {0.66, 0.0, midiHz(91), 0.35f, 0.3f});
    bellTone(&s, {0.8, 0.0, midiHz(86), 0.25f, -0.3f});
    reverb(&s, 0.8f, 0.4f, 0.3f);
    return s;
}

}  // namespace

bool renderSound(const std::string &name, Signal *out, bool *stereo)
{
    *stereo = false;
    if (name == "music-menu" || name == "music-game") {
        *out = name == "music-menu" ? renderMenuMusic() : renderGameMusic();
        *stereo = true;
        return true;
    }
    if (name == "bang")
        *out = bang();
    else if (name == "bell")
        *out = bell();
    else if (name == "error")
        *out = error();
    else if (name == "finish")
        *out = finish();
    else if (name == "jump")
        *out = jump();
    else if (name == "menu-over")
        *out = menuOver();
    else if (name == "portal-in")
        *out = portalIn();
    else if (name == "swoosh1")
        *out = swoosh(0.35f, 400.0f, 3500.0f, 31);
    else if (name == "swoosh2")
        *out = swoosh(0.5f, 3000.0f, 350.0f, 37);
    else if (name == "tavmere") {
        *out = tavmere();
        *stereo = true;
    } else
        return false;
    if (!*stereo) {
        // Mono effects: the panned instruments wrote to both channels.
        for (size_t i = 0; i < out->l.size(); ++i) {
            out->l[i] += out->r[i];
            out->r[i] = 0.0f;
        }
    }
    fadeEnds(out, 0.0f, 0.02f);
    // Peak levels balance the effects against each other: interface
    // sounds stay soft, game events are louder.
    float peak = 0.85f;
    if (name == "menu-over")
        peak = 0.45f;
    else if (name == "swoosh1" || name == "swoosh2")
        peak = 0.6f;
    else if (name == "error")
        peak = 0.6f;
    normalise(out, peak);
    return true;
}
