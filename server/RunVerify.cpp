/*
 * Decodes the replay, refuses one over the frame cap before any frame is played, then plays it
 * with checkRun; only a finished run with every star counts as verified.
 */
#include "RunVerify.h"

#include <cstdint>

#include "play/ReplayFile.h"

RunVerdict verifyRun(const Level &level, const RTileSet &tileset, const std::string &bytes, int frameCap,
                     RunResult *result)
{
    Replay replay;
    if (!decodeReplay((const uint8_t *)bytes.data(), bytes.size(), replay)) return kRunUnreadable;
    // Refused before a single frame is played: the cap bounds the work.
    if ((int)replay.frames.size() > frameCap) return kRunTooLong;
    if (!checkRun(level, tileset, replay, frameCap, result)) return kRunUnreadable;
    // Compares at least, not equal, so extra stars still count as every star.
    bool everyStar = result->stars >= result->starCount;
    return result->finished && everyStar ? kRunVerified : kRunUnfinished;
}
