// RunKeeper: the runs of the play screen. The run being played is recorded
// input by input from the level's start (rewind frames included); a finished
// run stays as the last run for the results screen; the best run of each
// level is saved in Runs/ beside the local records; a clear in the editor's
// test play is kept for its upload. No window, sound or drawing.
#pragma once

#include <cstdint>

#include "play/ReplayFile.h"
#include "play/RunCheck.h"

class Level;
class RTileSet;
struct PlaySetup;

// The folder of the best runs, under the player's data folder.
extern const char kRunsFolder[];

// True when run `a` ranks above run `b`: a finish over none, more points,
// then fewer frames.
bool runBeats(const RunResult &a, const RunResult &b);

// The run being played: started on the level's start (or restart) with the
// settings it is played with; every logic frame's input is added.
void beginRun(uint32_t levelChecksum, const PlaySetup &setup);
void recordRunFrame(const PlayInput &input);
const Replay &currentRun();
// The play logic was changed during the current run by something its input
// does not hold (the gravity switch, the on-screen controls key): the run
// would check to another outcome, so it is not kept, saved or sent.
void markRunUnkeepable();
// False after markRunUnkeepable() until the next beginRun().
bool runKeepable();

// The current run as the last finished run, with its outcome.
void keepLastRun(const RunResult &result);
// Null before any finished run.
const Replay *lastRun();
const RunResult &lastRunResult();
void forgetLastRun();

// The current run as the editor's clear (a test play finished with every
// star), for the upload with the level.
void keepClearRun();
// Null when the editor's test play has not cleared the level.
const Replay *lastClearRun();
void forgetClearRun();

// What the next start of the play screen does with a kept run.
enum RunStart {
    kStartLive,        // plain live play
    kStartWatch,       // watch the run handed over
    kStartWatchBoard,  // watch the run handed over, a board's: Back returns to the online browser
    kStartWatchBest,   // watch the level's saved best run
    kStartGhost,       // live play against the ghost of the run handed over
};
// Asks the next start for `kind` (`run` for kStartWatch, kStartWatchBoard
// and kStartGhost).
void requestRunStart(RunStart kind, const Replay *run = nullptr);
// The request, once (kStartLive after it); the run goes into `run`.
RunStart takeRunStart(Replay &run);

// "Runs/<checksum as 8 hex digits>.qrp".
void bestRunPath(uint32_t levelChecksum, char *path, int size);
// The saved best run of the level; false when there is none or it does not read.
bool loadBestRun(uint32_t levelChecksum, Replay &run);
// Saves `run` (outcome `result` on `level`) as the level's best run when no
// best is saved or the saved one, checked again on the level, ranks lower.
// True when it was saved.
bool saveBestRun(const Level &level, const RTileSet &tileset, const Replay &run, const RunResult &result);
