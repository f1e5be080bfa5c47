// sfxgen: synthesises one of the game's sounds and writes it as Ogg Vorbis.
//
//   sfxgen NAME OUT.ogg
//
// NAME is one of bang, bell, error, finish, jump, menu-over, portal-in,
// swoosh1, swoosh2, tavmere, music-menu, music-game. Effects are mono,
// the jingle and the music stereo, all at 22050 Hz.

#include "OggWriter.h"
#include "Sounds.h"
#include "util/FileUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Largest decoded sample allowed (about -0.9 dBFS).
const float kMaxPeak = 0.9f;

float maxAbs(const synth::Signal &s)
{
    float m = 0.0f;
    for (float v : s.l) m = std::max(m, std::fabs(v));
    for (float v : s.r) m = std::max(m, std::fabs(v));
    return m;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: sfxgen NAME OUT.ogg\n");
        return 2;
    }
    synth::Signal signal;
    bool stereo = false;
    if (!renderSound(argv[1], &signal, &stereo)) {
        fprintf(stderr, "sfxgen: unknown sound %s\n", argv[1]);
        return 2;
    }
    // Encode; should lossy coding push the decoded peak near full scale,
    // lower the level and encode again, so nothing clips when played.
    std::vector<uint8_t> ogg;
    for (int attempt = 0;; ++attempt) {
        ogg.clear();
        if (!encodeOgg(signal, stereo, stereo ? 0.3f : 0.4f, &ogg)) {
            fprintf(stderr, "sfxgen: the Vorbis encoder refused %s\n", argv[1]);
            return 1;
        }
        float peak = decodedPeak(ogg);
        if (peak < 0.0f) {
            fprintf(stderr, "sfxgen: %s does not decode\n", argv[1]);
            return 1;
        }
        if (peak <= kMaxPeak) break;
        if (attempt == 8) {
            fprintf(stderr, "sfxgen: %s keeps clipping\n", argv[1]);
            return 1;
        }
        synth::normalise(&signal, 0.97f * kMaxPeak * maxAbs(signal) / peak);
    }
    if (!writeFileAtomic(argv[2], ogg.data(), ogg.size())) {
        fprintf(stderr, "sfxgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
