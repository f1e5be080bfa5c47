// Re-running a replay file sent to the server on the level it claims, with
// the play logic alone: the only way a clear or a board time is believed.
#pragma once

#include <string>

#include "play/RunCheck.h"

class Level;
class RTileSet;

enum RunVerdict {
    kRunVerified = 0,  // it finishes the level with every star
    kRunUnreadable,    // not a replay file, or one of another level or logic version
    kRunTooLong,       // more frames than the cap
    kRunUnfinished,    // it ends without reaching the finish with every star
};

// Decodes `bytes` (every length checked) and plays them on `level` for at
// most `frameCap` frames; the outcome in `result` when it was played.
RunVerdict verifyRun(const Level &level, const RTileSet &tileset, const std::string &bytes, int frameCap,
                     RunResult *result);
