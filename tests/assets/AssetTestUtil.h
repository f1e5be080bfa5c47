// Helpers for the tests of the generated game data: the three archives are
// mounted through the game's own archive layer, and the sources under src/
// are searched for the names and tags the code asks for.
#pragma once

#include <set>
#include <string>
#include <vector>

// Archive file names in mount order.
extern const char *const kArchives[3];

// Mounts the three archives from the data folder once per process; false
// when one of them does not mount.
bool mountGameData();

// Whole file from the mounted archives (plain fallback off), or "" with
// *found false.
std::string readGameFile(const std::string &name, bool *found = nullptr);

// Every string literal in the .h/.cpp files under src/ that matches the
// ECMAScript regular expression `pattern` (the literal's text, without
// quotes, is matched as a whole); capture group 1 when the pattern has one.
std::set<std::string> sourceLiterals(const std::string &pattern);

// The entries of section "Language" of a language file, parsed with the
// game's settings reader, in file order.
std::vector<std::pair<std::string, std::string>> languageEntries(const std::string &path);
