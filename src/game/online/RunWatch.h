// Where a run downloaded from a level's board goes next. The online browser
// saves the replay file, then hands its path to the watcher set here; with
// none set it tells the player where the file was saved.
#pragma once

// Starts watching the replay file at `path` (a run of the level `levelId`);
// false when it cannot be watched.
typedef bool (*RunWatcher)(const char *path, int levelId);

void setRunWatcher(RunWatcher watch);  // null: none
// Calls the watcher; false when none is set or it refused.
bool watchReplayFile(const char *path, int levelId);
// "Runs/LEVEL-RUN.qrp": where a downloaded board run is kept, under the
// player's data folder.
void boardRunPath(int levelId, int runId, char *path, int size);
