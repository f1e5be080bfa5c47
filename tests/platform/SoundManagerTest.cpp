// The sound manager on SDL_mixer's dummy audio driver, which really mixes:
// channels play, pause, resume and fade in real time, so the tests read the
// mixer's own channel state back.
#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <cstdlib>
#include <string>

#include "TestEngine.h"
#include "TestUtil.h"
#include "platform/SoundManager.h"
#include "util/Log.h"
#include "util/Settings.h"

namespace {

// A sine tone of `seconds` made by sox, as the game's sounds are Ogg Vorbis.
void makeTone(const char *name, double seconds)
{
    std::string cmd =
        "sox -n -r 22050 -c 1 " + std::string(name) + " synth " + std::to_string(seconds) + " sine 440 2>/dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0) << "sox could not write " << name;
}

class SoundManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        makeTone("tone.ogg", 3.0);
        makeTone("music.ogg", 3.0);
        makeTone("blip.ogg", 0.2);
        makeTone("quiet.ogg", 0.2);
        makeTone("odd.ogg", 0.2);
        writeFile("not-a-sound.ogg", "this is no ogg stream");
    }

    void SetUp() override
    {
        removeEntry(settings(), "sound", "ask");
        ASSERT_TRUE(initAudio());
        setBlocked(false);
        setVolume(1, 128);
        setVolume(2, 128);
    }

    void TearDown() override
    {
        stopMusic();
        shutdownAudio();
    }

    // Waits (up to two seconds) until the mixer has stopped the channel.
    static bool waitUntilStopped(int channel)
    {
        for (int i = 0; i < 200 && Mix_Playing(channel); ++i) SDL_Delay(10);
        return !Mix_Playing(channel);
    }
};

TEST_F(SoundManagerTest, LoadsFromArchiveBytesOncePerPath)
{
    Sound *first = loadSound("tone.ogg", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->chunk, nullptr);
    EXPECT_STREQ(first->name, "tone.ogg");
    // A second load gives the same sound and keeps the category of the first.
    EXPECT_EQ(loadSound("tone.ogg", 2), first);
    EXPECT_EQ(first->category, 1);
    // Decoding happens in memory: no scratch copy is left in the folder.
    EXPECT_TRUE(readFile("cache.pk7").empty());
}

TEST_F(SoundManagerTest, BadFilesGiveNoSoundAndNullIsSafe)
{
    LogCapture log("sound-bad.log");
    EXPECT_EQ(loadSound("no-such-sound.ogg", 1), nullptr);
    EXPECT_EQ(loadSound("not-a-sound.ogg", 1), nullptr);
    EXPECT_EQ(play(nullptr), -1);
    EXPECT_EQ(playLooped(nullptr), -1);
    fadeOutChannel(-1, 100);
    std::string text = log.text();
    EXPECT_NE(text.find("[ERROR] Sound file not found : no-such-sound.ogg"), std::string::npos);
    EXPECT_NE(text.find("[ERROR] Error loading file : not-a-sound.ogg"), std::string::npos);
}

TEST_F(SoundManagerTest, PlayRefusesAnUnknownCategory)
{
    Sound *odd = loadSound("odd.ogg", 3);
    ASSERT_NE(odd, nullptr);
    LogCapture log("sound-category.log");
    EXPECT_EQ(play(odd), -1);
    EXPECT_EQ(playLooped(odd), -1);
    EXPECT_NE(log.text().find("[ERROR] Invalid category for : odd.ogg"), std::string::npos);
}

TEST_F(SoundManagerTest, PlaysPausesAndResumesEveryChannel)
{
    Sound *tone = loadSound("tone.ogg", 1);
    int channel = play(tone);
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(Mix_Playing(channel));
    pauseAll();
    EXPECT_TRUE(Mix_Paused(channel));
    resumeAll();
    EXPECT_FALSE(Mix_Paused(channel));
}

TEST_F(SoundManagerTest, BlockedModePausesAndRefusesNewSounds)
{
    Sound *tone = loadSound("tone.ogg", 1);
    int channel = play(tone);
    ASSERT_GE(channel, 0);
    setBlocked(true);
    EXPECT_TRUE(Mix_Paused(channel));
    EXPECT_EQ(play(tone), -1);
    EXPECT_EQ(playLooped(tone), -1);
    // Lifting the block resumes nothing by itself.
    setBlocked(false);
    EXPECT_TRUE(Mix_Paused(channel));
    EXPECT_GE(play(tone), 0);
    resumeAll();
}

TEST_F(SoundManagerTest, OneShotVolumeIsCategoryVolumeTimesScale)
{
    Sound *tone = loadSound("tone.ogg", 1);
    setVolume(1, 100);
    int channel = play(tone, 0.5f);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Mix_Volume(channel, -1), 50);
    channel = play(tone);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Mix_Volume(channel, -1), 100);
}

TEST_F(SoundManagerTest, SilentCategoryPlaysNothingUntilItsVolumeIsSet)
{
    Sound *quiet = loadSound("quiet.ogg", 0);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(volume(0), 0);
    EXPECT_EQ(play(quiet), -1);
    setVolume(0, 64);
    EXPECT_GE(play(quiet), 0);
    setVolume(0, 0);
}

TEST_F(SoundManagerTest, VolumeRulesAndStoredSettings)
{
    struct Case {
        int category, volume;
        bool accepted;
        const char *message;  // logged error, null when accepted
    };
    const Case cases[] = {
        {1, 77, true, nullptr},
        {2, 0, true, nullptr},
        {2, 128, true, nullptr},
        {2, 129, false, "Volume out of range : 129"},
        {1, -1, false, "Volume out of range : -1"},
        {3, 10, false, "Invalid sound category id : 3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category << " volume " << c.volume);
        setVolume(1, 5);
        setVolume(2, 6);
        LogCapture log("sound-volume.log");
        setVolume(c.category, c.volume);
        std::string text = log.text();
        if (c.accepted) {
            EXPECT_EQ(volume(c.category), c.volume);
            const char *key = c.category == 1 ? "effects" : "music";
            EXPECT_EQ(getInt(settings(), "sound", key, -99), c.volume);
        } else {
            EXPECT_NE(text.find(c.message), std::string::npos);
            EXPECT_EQ(volume(1), 5);
            EXPECT_EQ(volume(2), 6);
            EXPECT_EQ(getInt(settings(), "sound", "effects", -99), 5);
            EXPECT_EQ(getInt(settings(), "sound", "music", -99), 6);
        }
    }
    EXPECT_EQ(volume(3), -1);
}

TEST_F(SoundManagerTest, StoredVolumesAreReadAtStartAndAskStartsSilent)
{
    setVolume(1, 90);
    setVolume(2, 40);
    shutdownAudio();
    ASSERT_TRUE(initAudio());
    EXPECT_EQ(volume(1), 90);
    EXPECT_EQ(volume(2), 40);

    shutdownAudio();
    setInt(settings(), "sound", "ask", 1);
    ASSERT_TRUE(initAudio());
    EXPECT_EQ(volume(1), 0);
    EXPECT_EQ(volume(2), 0);
    Sound *tone = loadSound("tone.ogg", 1);
    EXPECT_EQ(play(tone), -1);
    EXPECT_EQ(playLooped(loadSound("music.ogg", 2)), -1);
}

TEST_F(SoundManagerTest, LoopedSoundFadesInOneStepAtATime)
{
    setVolume(2, 100);
    Sound *music = loadSound("music.ogg", 2);
    int channel = playLooped(music);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Mix_Volume(channel, -1), 0);
    for (int i = 0; i < 10; ++i) updateSound();
    EXPECT_EQ(Mix_Volume(channel, -1), 10);
    for (int i = 0; i < 200; ++i) updateSound();
    EXPECT_EQ(Mix_Volume(channel, -1), 100);
    EXPECT_TRUE(Mix_Playing(channel));
}

TEST_F(SoundManagerTest, LastOneShotFadesOutByTenPerStepThenStops)
{
    setVolume(1, 100);
    int channel = play(loadSound("tone.ogg", 1));
    ASSERT_GE(channel, 0);
    fadeOutLastSound();
    updateSound();
    EXPECT_EQ(Mix_Volume(channel, -1), 90);
    for (int i = 0; i < 8; ++i) updateSound();
    EXPECT_EQ(Mix_Volume(channel, -1), 10);
    EXPECT_TRUE(Mix_Playing(channel));
    updateSound();
    EXPECT_FALSE(Mix_Playing(channel));
}

// Once a looped channel is handed to the mixer's fade-out, the manager's own
// fade-in must not touch whatever plays on that channel next.
TEST_F(SoundManagerTest, FadeInLetsGoOfAChannelThatWasFadedOut)
{
    Sound *music = loadSound("music.ogg", 2);
    int looped = playLooped(music);
    ASSERT_GE(looped, 0);
    updateSound();
    fadeOutChannel(looped, 20);
    ASSERT_TRUE(waitUntilStopped(looped));
    setVolume(2, 80);
    int channel = play(music, 0.5f);  // the very same sound, now as a one-shot
    ASSERT_EQ(channel, looped);       // the first free channel is the one just released
    for (int i = 0; i < 5; ++i) updateSound();
    EXPECT_EQ(Mix_Volume(channel, -1), 40);
}

TEST_F(SoundManagerTest, MusicHelpersSwapTracksWithAFadeOut)
{
    Sound *menu = loadSound("music.ogg", 2);
    Sound *game = loadSound("blip.ogg", 2);
    setMusicTracks(menu, game);
    playMenuMusic();
    int menuChannel = menuMusicChannel();
    ASSERT_GE(menuChannel, 0);
    playMenuMusic();
    EXPECT_EQ(menuMusicChannel(), menuChannel);  // already playing: not restarted

    for (int i = 0; i < 20; ++i) updateSound();  // the fade-in is under way
    playGameMusic();
    EXPECT_EQ(menuMusicChannel(), -1);
    EXPECT_EQ(Mix_FadingChannel(menuChannel), MIX_FADING_OUT);
    int gameChannel = gameMusicChannel();
    ASSERT_GE(gameChannel, 0);
    EXPECT_NE(gameChannel, menuChannel);

    setMusicChannelVolume(33);
    EXPECT_EQ(Mix_Volume(gameChannel, -1), 33);

    stopMusic();
    EXPECT_EQ(gameMusicChannel(), -1);
    EXPECT_EQ(Mix_FadingChannel(gameChannel), MIX_FADING_OUT);
}

// A track stopped before its fade-in raised the volume above 0 cannot be
// faded by the mixer; it must stop instead of looping on silently.
TEST_F(SoundManagerTest, MusicStoppedAtVolumeZeroDoesNotLoopOnSilently)
{
    Sound *menu = loadSound("music.ogg", 2);
    setMusicTracks(menu, loadSound("blip.ogg", 2));
    playMenuMusic();
    int menuChannel = menuMusicChannel();
    ASSERT_GE(menuChannel, 0);
    ASSERT_EQ(Mix_Volume(menuChannel, -1), 0);
    playGameMusic();
    EXPECT_GE(gameMusicChannel(), 0);
    for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel)
        EXPECT_FALSE(Mix_Playing(channel) && Mix_GetChunk(channel) == menu->chunk) << "channel " << channel;
}

// Without an audio device nothing plays, yet loading hands out handles that
// are safe to play and get their samples once the device is open.
TEST(SoundManagerWithoutDevice, HandlesStaySafeAndDecodeLater)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    makeTone("late.ogg", 0.2);
    LogCapture log("sound-nodevice.log");
    EXPECT_FALSE(initAudio());
    EXPECT_FALSE(audioReady());
    Sound *late = loadSound("late.ogg", 1);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->chunk, nullptr);
    EXPECT_EQ(play(late), -1);
    EXPECT_EQ(playLooped(late), -1);
    fadeOutLastSound();
    updateSound();
    shutdownAudio();
    EXPECT_NE(log.text().find("[ERROR] Unable to initialize audio: "), std::string::npos);

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(initAudio());
    EXPECT_EQ(loadSound("late.ogg", 1), late);
    EXPECT_NE(late->chunk, nullptr);
    EXPECT_GE(play(late), 0);
    shutdownAudio();
}

}  // namespace
