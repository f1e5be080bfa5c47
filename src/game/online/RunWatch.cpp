/*
 * Keeps one replay watcher in a file-local pointer and builds the "Runs/" paths for board runs and
 * their levels.
 */
#include "online/RunWatch.h"

#include <cstdio>

namespace {

RunWatcher gWatcher = nullptr;

}  // namespace

void setRunWatcher(RunWatcher watch) { gWatcher = watch; }

bool runWatcherSet() { return gWatcher != nullptr; }

// With no watcher set it returns false without calling anything.
bool watchReplayFile(const char *path, int levelId) { return gWatcher && gWatcher(path, levelId); }

void boardRunPath(int levelId, int runId, char *path, int size)
{
    snprintf(path, size, "Runs/%d-%d.qrp", levelId, runId);
}

void boardLevelPath(int levelId, char *path, int size) { snprintf(path, size, "Runs/%d.qlv", levelId); }
