// WatchMode: a kept run played back on the play screen. The recorded inputs
// are fed to the play logic in place of live input, at one of five speeds,
// with pause. The watcher may rewind with the play's own recorder: the input
// cursor rides in it as a channel, so resuming from a rewound frame goes on
// with the inputs that followed that frame. The run's own rewinds restore
// that channel too, so the cursor is taken from it only when the watcher
// resumes. No window, sound or drawing.
#pragma once

#include "play/PlayInput.h"
#include "play/ReplayFile.h"

class PlaySim;

// Playback speeds, slowest first.
enum WatchSpeed { kWatchQuarter, kWatchHalf, kWatchNormal, kWatchDouble, kWatchFourfold, kWatchSpeedCount };

class WatchMode {
public:
    WatchMode();

    // Takes the run to watch; the play logic must be loaded with its settings
    // (setupOf) and then handed to attach().
    void start(const Replay &run);
    void stop();
    // Back to the run's first input (the level restarted).
    void restart();
    bool active() const { return watching; }
    const Replay &run() const { return tape; }
    // Adds the cursor to the recorder of `sim` (after every load or reset).
    void attach(PlaySim &sim);
    // The watcher resumed from a rewound frame: the inputs go on from the
    // one that followed it.
    void resumeFromRecorder() { at = mark; }

    // The next recorded input; false once the run has run out.
    bool next(PlayInput &input);
    int cursor() const { return at; }
    bool atEnd() const { return at >= (int)tape.frames.size(); }

    // Logic frames to run in this screen frame at the current speed.
    int stepsThisFrame();
    void faster();
    void slower();
    WatchSpeed speed() const { return pace; }
    // "0.25x" .. "4x".
    const char *speedText() const;

private:
    Replay tape;
    bool watching;
    int at;    // next input to feed
    int mark;  // `at` as the recorder keeps it with each live frame
    WatchSpeed pace;
    int quarters;  // quarter frames owed by the slow speeds
};
