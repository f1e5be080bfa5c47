// Where the program finds its shipped data and keeps the player's own files.
//
// Run from its build folder the program reads and writes everything in the
// working folder, and nothing here changes that. An installed copy reads its
// shipped data from a folder beside its binary (PREFIX/share/quillo for
// PREFIX/games/quillo) and works in the player's XDG data folder; settings and
// the stored login go to the XDG config folder.
#pragma once

#include <string>

// The folder `relative` resolved against the folder holding `binaryPath`,
// when it holds `marker`; "" otherwise (and for any missing argument).
std::string installedDataFolder(const char *binaryPath, const char *relative, const char *marker);

// The running program's own file (links resolved); "" when unknown.
std::string runningBinaryPath();

// "$VARIABLE/app" when the variable holds an absolute path, else
// "$HOME/fallback/app"; "" when neither is known.
std::string xdgFolder(const char *variable, const char *fallback, const char *app);

// Creates the folder and any missing parents with mode 0700, and makes sure
// the last one is 0700 (the player's files are nobody else's business).
// True when it is a folder afterwards.
bool makePrivateFolder(const std::string &path);

// Where shipped data and configuration files are found: "" (the working
// folder) until set. Each path is kept without a trailing slash.
void setShippedFolder(const std::string &folder);
void setConfigFolder(const std::string &folder);
const std::string &shippedFolder();

// `name` inside the shipped or config folder; `name` itself while unset.
std::string shippedFile(const char *name);
std::string configFile(const char *name);

// Copies every shipped file of `fromFolder` whose name starts with `prefix`
// into `toFolder` (created when missing) unless an identical copy is already
// there. Returns the number of files written, -1 when a folder cannot be
// read or made or a copy fails.
int refreshShippedCopies(const std::string &fromFolder, const std::string &toFolder, const char *prefix);
