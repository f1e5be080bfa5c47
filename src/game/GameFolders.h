// Choosing the folders the game works in, before anything else starts.
//
// Run from the build folder (no installed data beside the binary) the game
// works in the folder it was started from, as always. An installed game reads
// its archives from PREFIX/share/quillo, keeps settings.ini and creds.dat in
// $XDG_CONFIG_HOME/quillo (~/.config/quillo) and everything else it writes
// (log, level slots and indexes, local records, downloads, temporary files)
// in $XDG_DATA_HOME/quillo (~/.local/share/quillo), its working folder. The
// shipped campaign levels are copied into Levels/ there whenever the shipped
// ones differ, so every level reader finds them where it always looked.
#pragma once

#include <string>

// The game's archives, in mounting order.
extern const char *const kGameArchives[3];

// Decides the folders for a game binary at `binaryPath` and moves into the
// data folder. False (after a log line) when the installed game cannot make
// or enter its folders; the game must not start then.
bool chooseGameFolders(const char *binaryPath);

// The shipped data beside an installed program at `binaryPath` (games or
// bin under the prefix); "" for one run from the build folder.
std::string installedGameData(const char *binaryPath);

// The player's data folder in use ("" when running from the build folder).
const std::string &playerDataFolder();
