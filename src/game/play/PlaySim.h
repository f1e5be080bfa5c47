// PlaySim: the play logic of one level without window, sound or drawing.
// It owns the play copy of the map, the ball's body, the controls, the
// stars, the feats and score, the clock and the rewind recorder; step()
// runs one logic frame from one PlayInput. The live play screen and the
// replay tool both drive it, so the same inputs give the same frames.
// What the screen should show or sound comes out as a short list of events.
#pragma once

#include <cstdint>

#include "play/BallBody.h"
#include "play/BallControl.h"
#include "play/BlackBox.h"
#include "play/Feats.h"
#include "play/PlayInput.h"
#include "play/ReplayFile.h"
#include "play/StarTable.h"

class Level;
class RTileSet;
class TileMap;

// Bump when a change to the play logic can change the outcome of an input
// sequence: replays of another version are not re-simulated.
const uint16_t kLogicVersion = 1;
// Logic frames per second.
const int kLogicFrameRate = 60;
// Frames the rewind recorder holds.
const int kRecorderFrames = 300;
// Live play stops and the level restarts past this clock.
const int kTimeLimitMs = 900000;

// Something the screen shows or sounds.
enum PlayEventKind : uint8_t {
    kEventStar,           // stars taken this frame
    kEventJump,           // a touch flick jumped; volume from its length
    kEventPortal,         // the ball entered a portal
    kEventImpact,         // the ball hit a surface hard enough to hear
    kEventFinishRefused,  // on the finish without every star
    kEventFinished,       // the level is complete
    kEventTimeUp,         // the clock ran out: the level went back to its start
};

struct PlayEvent {
    PlayEventKind kind;
    float volume;  // 0..1
};

// The events since the consumer last cleared them; later ones are dropped
// when the list is full.
struct PlayEvents {
    enum { kCapacity = 16 };
    PlayEvent items[kCapacity];
    int count = 0;

    void add(PlayEventKind kind, float volume = 1.0f)
    {
        if (count < kCapacity) items[count++] = {kind, volume};
    }
    void clear() { count = 0; }
};

// What the last step did.
enum PlayFrameKind : uint8_t {
    kFrameNone,     // no step yet
    kFrameLive,     // a frame of live play
    kFrameLeftMap,  // the ball left the map: wound back to where play may resume
    kFrameRewind,   // a frame in the recording (rewindStep says which way it moved)
};

// How the finish line looks this frame.
enum FinishLook : uint8_t { kFinishNormal, kFinishDone, kFinishRefused };

// The rewind modes.
enum RewindMode { kRewindHalted = -2, kRewindBack = -1, kRewindLive = 0, kRewindForward = 1 };

// Settings and cheats that change the logic, fixed for a run (ReplayFlag bits).
struct PlaySetup {
    uint16_t flags = 0;
    uint16_t sensitivity = 100;  // percent
};

// The screen's camera is wound back with the play: its values ride in the
// recorder, and the screen moves it at the point of the frame where it has
// always been moved (before the ball step, and after leaving the map).
struct PlayViewHook {
    void (*moveCamera)(void *context) = nullptr;
    void (*resetCamera)(void *context) = nullptr;
    void *context = nullptr;
    float *cameraTranslation = nullptr;  // three floats, recorded
    float *cameraScale = nullptr;        // three floats, recorded
};

// A ball's cell from which live play may resume: columns 1..49, rows 1..48.
bool resumableCell(const int cell[2]);

// The play grid of a level as the play screen builds it: this level's
// cells only, on `tileset`.
void fillLevelGrid(PlayGrid &grid, const Level &level, const RTileSet &tileset);

class PlaySim {
public:
    PlaySim();
    PlaySim(const PlaySim &) = delete;
    PlaySim &operator=(const PlaySim &) = delete;

    // Takes the level's cells and the run's settings, and puts the level to
    // its start.
    void load(TileMap &map, const PlaySetup &setup);
    void load(const PlayGrid &source, const PlaySetup &setup);
    // The same settings for the next start.
    void setSetup(const PlaySetup &setup) { this->setup = setup; }
    // Puts the level back to its start.
    void reset();
    // One logic frame.
    void step(const PlayInput &input);

    // The presses of a PlayInput, one at a time (the live screen applies
    // them as they happen; step() applies those of its input first).
    void startRewind();
    void startForward();
    bool resumeLive();
    // A flick of (dx, dy) screen pixels; false when refused.
    bool flick(float dx, float dy);
    // The level-complete logic (completion feats).
    void finish();

    bool cheat(uint16_t flag) const { return (setup.flags & flag) != 0; }

    PlayGrid grid;
    BallBody ball;
    PlayControls controls;
    Scoring scoring;
    StarTable stars;
    BlackBox recorder;
    PlayEvents events;
    PlayViewHook view;
    PlaySetup setup;

    // Off, the rewind recorder is left alone: a run that then presses
    // rewind or leaves the map stops there with recordingMissed set, and
    // must be played again from its start with recording on.
    bool recording;
    bool recordingMissed;
    // Off in a run check: what only the drawing reads (message fading, the
    // star phases and angle, taken stars shrinking) is not kept up. A taken
    // star then goes straight to 0; the outcome only asks whether one is 1.
    bool drawn;
    bool finished;
    bool hasStart;          // the map has a start tile (else the ball starts at 3, 3)
    int rewindMode;         // RewindMode
    int frameCount;         // frames of live play
    int elapsedMs;          // frameCount x 1000 / 60
    PlayFrameKind frame;    // what the last step did
    int rewindStep;         // kFrameRewind: -1 back, 1 forward, 0 stood still
    FinishLook finishLook;  // of the last live frame

private:
    void findStart(int *column, int *row);
    void registerChannels();
    void scanMap();
    void applyPresses(const PlayInput &input);
    void stepRewind();
    bool leaveMap();
    void liveFrame(const PlayInput &input);
    void checkFinish();
    void moveCamera();
};
