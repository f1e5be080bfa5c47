#include "online/RunWatch.h"

#include <cstdio>

namespace {

RunWatcher gWatcher = nullptr;

}  // namespace

void setRunWatcher(RunWatcher watch) { gWatcher = watch; }

bool watchReplayFile(const char *path, int levelId) { return gWatcher && gWatcher(path, levelId); }

void boardRunPath(int levelId, int runId, char *path, int size)
{
    snprintf(path, size, "Runs/%d-%d.qrp", levelId, runId);
}
