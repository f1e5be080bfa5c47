// Every sound decodes through SDL_mixer the way the game loads it, nothing
// clips, and the two music tracks are long loops whose end joins the start.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "AssetTestUtil.h"
#include "TestUtil.h"

namespace {

const char *const kSounds[] = {"bang",      "bell",    "error",   "finish",  "jump",       "menu-over",
                               "portal-in", "swoosh1", "swoosh2", "tavmere", "music-menu", "music-game"};
const int kRate = 22050;

class Sounds : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // With overwrite 0 an SDL_AUDIODRIVER already set in the environment wins. Otherwise the
        // dummy driver lets audio open without a sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Chunks are converted to this opened format: 22050 Hz, signed 16-bit, stereo. decode and
        // the duration maths rely on it. ready_ is false if either call fails, and each test
        // asserts it first.
        ready_ = SDL_Init(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 512) == 0;
    }
    static void TearDownTestSuite()
    {
        if (ready_) Mix_CloseAudio();
        SDL_Quit();
    }

    // Decodes one archived sound into interleaved stereo 16-bit samples.
    static std::vector<int16_t> decode(const std::string &name)
    {
        bool found = false;
        std::string bytes = readGameFile("media/sfx/" + name + ".ogg", &found);
        EXPECT_TRUE(found) << name;
        // A missing or undecodable file gives an empty vector. Callers treat that as failure.
        if (!found) return {};
        Mix_Chunk *chunk = Mix_LoadWAV_RW(SDL_RWFromMem((void *)bytes.data(), (int)bytes.size()), 1);
        EXPECT_NE(chunk, nullptr) << name << ": " << Mix_GetError();
        if (!chunk) return {};
        // abuf is in the opened device format, so alen / 2 is the number of interleaved 16-bit
        // samples across both channels.
        std::vector<int16_t> pcm((int16_t *)chunk->abuf, (int16_t *)chunk->abuf + chunk->alen / 2);
        Mix_FreeChunk(chunk);
        return pcm;
    }

    static bool ready_;
};

bool Sounds::ready_ = false;

}  // namespace

TEST_F(Sounds, EveryOggDecodesAndStaysBelowFullScale)
{
    ASSERT_TRUE(ready_) << Mix_GetError();
    ASSERT_TRUE(mountGameData());
    for (const char *name : kSounds) {
        std::vector<int16_t> pcm = decode(name);
        ASSERT_FALSE(pcm.empty()) << name;
        int peak = 0;
        double energy = 0.0;
        for (int16_t v : pcm) {
            peak = std::max(peak, std::abs((int)v));
            energy += (double)v * v;
        }
        // RMS runs over both channels together. A track that is nearly silent falls under 300.
        double rms = std::sqrt(energy / pcm.size());
        EXPECT_LT(peak, 32000) << name << " reaches full scale";
        EXPECT_GT(rms, 300.0) << name << " is (nearly) silent";
    }
}

TEST_F(Sounds, StudioJingleLastsAboutTwoSeconds)
{
    ASSERT_TRUE(ready_);
    // The sample count is divided by 2 channels, then by the rate. 88200 samples give 2.0 seconds.
    double seconds = decode("tavmere").size() / 2.0 / kRate;
    EXPECT_GE(seconds, 1.5);
    EXPECT_LE(seconds, 3.0);
}

// A click at the loop point shows as a jump between the last and the first
// sample far larger than the music's ordinary sample-to-sample steps.
TEST_F(Sounds, MusicLoopsAreLongAndSeamless)
{
    ASSERT_TRUE(ready_);
    for (const char *name : {"music-menu", "music-game"}) {
        std::vector<int16_t> pcm = decode(name);
        ASSERT_GE(pcm.size(), 4u) << name;
        size_t frames = pcm.size() / 2;
        EXPECT_GE(frames / (double)kRate, 30.0) << name;
        for (int c = 0; c < 2; ++c) {
            std::vector<int> steps;
            for (size_t i = 1; i < frames; ++i) steps.push_back(std::abs(pcm[2 * i + c] - pcm[2 * (i - 1) + c]));
            // Only the 99.9th-percentile step needs to be in place. With 1,000,000 steps that is
            // index 999,000, so a few loud transients do not set the bar.
            std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
            int typical = steps[steps.size() * 999 / 1000];
            // The seam is the jump from the last frame back to the first one in the same channel.
            int seam = std::abs(pcm[c] - pcm[2 * (frames - 1) + c]);
            EXPECT_LE(seam, typical) << name << " channel " << c << " clicks at the loop point";
        }
    }
}
