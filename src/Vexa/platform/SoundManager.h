// Sound on SDL_mixer: Ogg sounds read from the archives and decoded straight
// from memory, played in three volume categories, one looped sound (the music)
// with a gradual fade-in, a fade-out of the last one-shot, pause/resume and a
// blocked mode. Volumes of the effects and music categories live in section
// `sound` of the settings.
//
// Categories (volume 0..128):
//   0  unnamed, starts at 0 (silent until set)
//   1  effects, key `effects` (default 128)
//   2  music,   key `music`   (default 128)
//
// Without an audio device nothing plays: every play returns -1 and sound
// handles stay valid (they simply carry no decoded chunk). A null handle is
// always safe to pass.
#pragma once

struct Mix_Chunk;

const int kMaxSounds = 64;  // sounds kept loaded at once
const int kSoundCategories = 3;
const int kMaxVolume = 128;  // SDL_mixer's full volume

// One loaded sound file; lives until the process ends.
struct Sound {
    Mix_Chunk *chunk;  // decoded samples; null when audio was not open at load time
    int category;      // 0..2, fixed by the first load
    char name[128];    // archive path, cut to 127 characters
};

// ---- set-up -----------------------------------------------------------------
bool initAudio();      // opens the device, reads the volumes
void shutdownAudio();  // halts everything, closes the device
bool audioReady();

// ---- sounds -----------------------------------------------------------------
Sound *loadSound(const char *path, int category);  // the same path gives the same Sound
int play(Sound *sound);                            // one-shot; channel or -1
int play(Sound *sound, float volumeScale);         // channel volume = category volume x scale
int playLooped(Sound *sound);                      // loops forever, fades in from 0; channel or -1
void fadeOutChannel(int channel, int ms);          // negative channel: ignored
void setChannelVolume(int channel, int volume);
void fadeOutLastSound();  // fades the last one-shot out over ~13 steps
void updateSound();       // one logic step of the fades

// ---- volumes and pausing ------------------------------------------------------
void setVolume(int category, int volume);  // also stored in the settings (1, 2)
int volume(int category);                  // -1 for an invalid category
void pauseAll();
void resumeAll();
void setBlocked(bool on);  // on: nothing new plays, all channels pause
bool soundBlocked();

// ---- music: two game-wide looped tracks -----------------------------------------
void setMusicTracks(Sound *menuTrack, Sound *gameTrack);
void playMenuMusic();                    // game track fades out, menu track starts
void playGameMusic();                    // menu track fades out, game track starts
void stopMusic();                        // fades out whichever track plays
void setMusicChannelVolume(int volume);  // on the channel of each playing track
int menuMusicChannel();                  // -1 when not playing
int gameMusicChannel();
