// Where a run downloaded from a level's board goes next. The online browser
// saves the replay file and the level, then hands the run's path to the
// watcher set here (the play screen's, set at start-up); with none set it
// tells the player where the file was saved.
#pragma once

// Starts watching the replay file at `path` (a run of the level `levelId`);
// false when it cannot be watched.
typedef bool (*RunWatcher)(const char *path, int levelId);

void setRunWatcher(RunWatcher watch);  // null: none
bool runWatcherSet();
// Calls the watcher; false when none is set or it refused.
bool watchReplayFile(const char *path, int levelId);
// "Runs/LEVEL-RUN.qrp": where a downloaded board run is kept, under the
// player's data folder.
void boardRunPath(int levelId, int runId, char *path, int size);
// "Runs/LEVEL.qlv": the level its board runs are watched on.
void boardLevelPath(int levelId, char *path, int size);
