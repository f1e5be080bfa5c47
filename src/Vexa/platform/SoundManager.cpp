// Sound manager on SDL_mixer.
#include "platform/SoundManager.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <cstring>

#include "util/ArchiveFS.h"
#include "util/Log.h"
#include "util/MemBuffer.h"
#include "util/Settings.h"

namespace {

// A channel whose volume moves step by step toward a target.
struct FadingChannel {
    int channel;       // -1 when none
    int current;       // volume applied last
    int target;        // volume to reach
    Mix_Chunk *chunk;  // chunk started on the channel, to notice reuse
};

// One of the two game-wide music tracks.
struct MusicTrack {
    Sound *sound;  // null until set
    int channel;   // -1 when not playing
    bool playing;
};

struct SoundState {
    bool audioReady;                // device open
    bool blocked;                   // nothing new starts
    int volumes[kSoundCategories];  // category volumes 0..128
    Sound sounds[kMaxSounds];       // loaded sounds in load order
    int soundCount;
    FadingChannel looped;  // the looped sound's fade-in
    FadingChannel fading;  // one-shot being faded out
    int lastChannel;       // last one-shot channel, -1 when none
    int lastVolume;        // its category volume at start
    Mix_Chunk *lastChunk;  // its chunk
    MusicTrack menu;
    MusicTrack game;
};

SoundState gSound = {};

const int kFadeStep = 10;  // volume units per logic step of a one-shot fade-out

void resetChannels()
{
    gSound.looped = {-1, 0, 0, nullptr};
    gSound.fading = {-1, 0, 0, nullptr};
    gSound.lastChannel = -1;
    gSound.lastVolume = 0;
    gSound.lastChunk = nullptr;
    gSound.menu.channel = -1;
    gSound.menu.playing = false;
    gSound.game.channel = -1;
    gSound.game.playing = false;
}

struct Init {
    Init()
    {
        gSound.volumes[0] = 0;
        gSound.volumes[1] = kMaxVolume;
        gSound.volumes[2] = kMaxVolume;
        resetChannels();
    }
} gInit;

int settingOrDefault(const char *key, int fallback)
{
    int value = getInt(settings(), "sound", key, fallback);
    return value > 0 ? value : fallback;
}

// The chunk that plays on `channel` right now is still `chunk`.
bool stillPlaying(int channel, Mix_Chunk *chunk)
{
    return channel >= 0 && Mix_Playing(channel) && Mix_GetChunk(channel) == chunk;
}

// Starts a chunk on a free channel with its volume set before any sample is
// mixed, so a sound never starts at the previous occupant's volume.
int startChunk(Mix_Chunk *chunk, int volume, int loops)
{
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0) return -1;
    Mix_Volume(channel, volume);
    return Mix_PlayChannelTimed(channel, chunk, loops, -1);
}

// Stops tracking fades on a channel that is being stopped or handed over.
void forgetChannel(int channel)
{
    if (gSound.looped.channel == channel) gSound.looped.channel = -1;
    if (gSound.fading.channel == channel) gSound.fading.channel = -1;
}

Sound *findSound(const char *path)
{
    for (int i = 0; i < gSound.soundCount; ++i)
        if (strncmp(gSound.sounds[i].name, path, sizeof gSound.sounds[i].name - 1) == 0) return &gSound.sounds[i];
    return nullptr;
}

// Common checks of play and playLooped; the sound's category volume or -1.
int playableVolume(Sound *sound, bool reportCategory)
{
    if (!sound || !gSound.audioReady || gSound.blocked || !sound->chunk) return -1;
    if (sound->category < 0 || sound->category >= kSoundCategories) {
        if (reportCategory) logError("Invalid category for : %s", sound->name);
        return -1;
    }
    int volume = gSound.volumes[sound->category];
    return volume < 1 ? -1 : volume;
}

// Moves `value` by at most `step` toward `target`.
int stepToward(int value, int target, int step)
{
    if (value < target) return value + step > target ? target : value + step;
    if (value > target) return value - step < target ? target : value - step;
    return value;
}

}  // namespace

bool initAudio()
{
    gSound.audioReady = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logError("Unable to initialize audio: %s", SDL_GetError());
        return false;
    }
    int freq = settingOrDefault("freq", 22050);
    int format = settingOrDefault("format", AUDIO_S16SYS);
    int channels = settingOrDefault("channels", 1);
    int samples = settingOrDefault("samples", 512);
    if (Mix_OpenAudio(freq, (Uint16)format, channels, samples) != 0) {
        logError("Unable to initialize audio: %s", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    logInfo("Audio init OK");
    gSound.audioReady = true;
    resetChannels();
    if (getInt(settings(), "sound", "ask", 0) != 0) {
        gSound.volumes[1] = 0;
        gSound.volumes[2] = 0;
    } else {
        gSound.volumes[1] = getInt(settings(), "sound", "effects", kMaxVolume);
        gSound.volumes[2] = getInt(settings(), "sound", "music", kMaxVolume);
    }
    for (int category = 1; category < kSoundCategories; ++category) {
        if (gSound.volumes[category] < 0) gSound.volumes[category] = 0;
        if (gSound.volumes[category] > kMaxVolume) gSound.volumes[category] = kMaxVolume;
    }
    return true;
}

void shutdownAudio()
{
    if (!gSound.audioReady) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Chunks must go before the device closes; the records stay as silent handles.
    for (int i = 0; i < gSound.soundCount; ++i) {
        if (gSound.sounds[i].chunk) Mix_FreeChunk(gSound.sounds[i].chunk);
        gSound.sounds[i].chunk = nullptr;
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gSound.audioReady = false;
    resetChannels();
}

bool audioReady() { return gSound.audioReady; }

namespace {

// Reads a sound file and, with the device open, decodes it straight from the
// archive's bytes (SDL_mixer keeps its own copy of the samples). False when
// the file is missing or cannot be decoded; *chunk stays null without audio.
bool decodeSound(const char *path, Mix_Chunk **chunk)
{
    *chunk = nullptr;
    MemBuffer *file = ArchiveFS::readFile(path);
    if (!file) {
        logError("Sound file not found : %s", path);
        return false;
    }
    bool ok = true;
    if (gSound.audioReady) {
        SDL_RWops *reader = SDL_RWFromConstMem(file->data, (int)file->size);
        *chunk = reader ? Mix_LoadWAV_RW(reader, 1) : nullptr;
        if (!*chunk) {
            logError("Error loading file : %s", path);
            ok = false;
        }
    }
    freeMemBuffer(file);
    return ok;
}

}  // namespace

Sound *loadSound(const char *path, int category)
{
    if (!path) return nullptr;
    if (Sound *known = findSound(path)) {
        // A handle loaded while the device was closed gets its samples now.
        if (!known->chunk && gSound.audioReady) decodeSound(path, &known->chunk);
        return known;
    }
    if (gSound.soundCount >= kMaxSounds) {
        logError("Too many sounds, not loading : %s", path);
        return nullptr;
    }
    Mix_Chunk *chunk = nullptr;
    if (!decodeSound(path, &chunk)) return nullptr;
    Sound &sound = gSound.sounds[gSound.soundCount++];
    sound.chunk = chunk;
    sound.category = category;
    strncpy(sound.name, path, sizeof sound.name - 1);
    sound.name[sizeof sound.name - 1] = 0;
    return &sound;
}

int play(Sound *sound) { return play(sound, 1.0f); }

int play(Sound *sound, float volumeScale)
{
    int volume = playableVolume(sound, true);
    if (volume < 0) return -1;
    int channelVolume = (int)(volume * volumeScale);
    if (channelVolume < 0) channelVolume = 0;
    if (channelVolume > kMaxVolume) channelVolume = kMaxVolume;
    int channel = startChunk(sound->chunk, channelVolume, 0);
    if (channel < 0) return -1;
    forgetChannel(channel);
    gSound.lastChannel = channel;
    gSound.lastVolume = volume;
    gSound.lastChunk = sound->chunk;
    return channel;
}

int playLooped(Sound *sound)
{
    int volume = playableVolume(sound, false);
    if (volume < 0) return -1;
    int channel = startChunk(sound->chunk, 0, -1);
    if (channel < 0) return -1;
    forgetChannel(channel);
    gSound.looped = {channel, 0, volume, sound->chunk};
    return channel;
}

void fadeOutChannel(int channel, int ms)
{
    if (channel < 0 || !gSound.audioReady) return;
    // A channel fading out is left to the mixer: our own fades stop driving it.
    forgetChannel(channel);
    if (Mix_FadingChannel(channel) == MIX_FADING_OUT) return;
    // The mixer refuses to fade a channel at volume 0 (a looped sound that has
    // just started): such a channel would loop on silently for ever.
    if (Mix_FadeOutChannel(channel, ms) == 0) Mix_HaltChannel(channel);
}

void setChannelVolume(int channel, int volume)
{
    if (channel < 0 || !gSound.audioReady) return;
    Mix_Volume(channel, volume);
}

void fadeOutLastSound()
{
    if (!stillPlaying(gSound.lastChannel, gSound.lastChunk)) return;
    gSound.fading = {gSound.lastChannel, gSound.lastVolume, 0, gSound.lastChunk};
}

void updateSound()
{
    if (!gSound.audioReady) return;
    FadingChannel &looped = gSound.looped;
    if (looped.channel >= 0) {
        if (!stillPlaying(looped.channel, looped.chunk)) {
            looped.channel = -1;
        } else if (looped.current != looped.target) {
            looped.current = stepToward(looped.current, looped.target, 1);
            Mix_Volume(looped.channel, looped.current);
            if (looped.current == 0) {
                Mix_HaltChannel(looped.channel);
                looped.channel = -1;
            }
        }
    }
    FadingChannel &fading = gSound.fading;
    if (fading.channel >= 0) {
        if (!stillPlaying(fading.channel, fading.chunk)) {
            fading.channel = -1;
            return;
        }
        fading.current = stepToward(fading.current, fading.target, kFadeStep);
        Mix_Volume(fading.channel, fading.current);
        if (fading.current == 0) {
            Mix_HaltChannel(fading.channel);
            if (gSound.lastChannel == fading.channel) gSound.lastChannel = -1;
            fading.channel = -1;
        }
    }
}

void setVolume(int category, int volume)
{
    if (category < 0 || category >= kSoundCategories) {
        logError("Invalid sound category id : %d", category);
        return;
    }
    if (volume < 0 || volume > kMaxVolume) {
        logError("Volume out of range : %d", volume);
        return;
    }
    gSound.volumes[category] = volume;
    if (category == 1) setInt(settings(), "sound", "effects", volume);
    if (category == 2) setInt(settings(), "sound", "music", volume);
}

int volume(int category)
{
    if (category < 0 || category >= kSoundCategories) {
        logError("Invalid sound category id : %d", category);
        return -1;
    }
    return gSound.volumes[category];
}

void pauseAll()
{
    if (gSound.audioReady) Mix_Pause(-1);
}

void resumeAll()
{
    if (gSound.audioReady) Mix_Resume(-1);
}

void setBlocked(bool on)
{
    gSound.blocked = on;
    if (on) pauseAll();
}

bool soundBlocked() { return gSound.blocked; }

// ---- music ------------------------------------------------------------------

namespace {

void stopTrack(MusicTrack &track)
{
    if (!track.playing) return;
    fadeOutChannel(track.channel, 1000);
    track.playing = false;
    track.channel = -1;
}

void startTrack(MusicTrack &track, MusicTrack &other)
{
    stopTrack(other);
    if (track.playing) return;
    track.channel = playLooped(track.sound);
    track.playing = track.channel >= 0;
}

}  // namespace

void setMusicTracks(Sound *menuTrack, Sound *gameTrack)
{
    gSound.menu.sound = menuTrack;
    gSound.game.sound = gameTrack;
}

void playMenuMusic() { startTrack(gSound.menu, gSound.game); }

void playGameMusic() { startTrack(gSound.game, gSound.menu); }

void stopMusic()
{
    stopTrack(gSound.menu);
    stopTrack(gSound.game);
}

void setMusicChannelVolume(int volume)
{
    if (gSound.menu.playing) setChannelVolume(gSound.menu.channel, volume);
    if (gSound.game.playing) setChannelVolume(gSound.game.channel, volume);
}

int menuMusicChannel() { return gSound.menu.playing ? gSound.menu.channel : -1; }

int gameMusicChannel() { return gSound.game.playing ? gSound.game.channel : -1; }
