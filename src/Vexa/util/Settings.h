// SettingsStore: section -> key -> text value, loaded from and saved to an
// INI-style file. The user's settings live in "settings.ini" (see settings());
// the state manager keeps a second, never saved store for state parameters.
//
// File rules (load):
//  - any run of CR and LF ends a line; lines are read 1024 bytes at most (the
//    rest of a longer line is read as the next line);
//  - lines are trimmed of spaces at both ends; lines shorter than 3 characters
//    and lines starting with '#' are skipped;
//  - "[name]" opens a section named by the line without its first and last
//    character; the first section of a name wins, later ones are dropped;
//  - inside a section, "key=value" splits at the first '=' with no trimming
//    around it; the first entry of a key wins; other lines are ignored.
// Written form (save): "[name]\n", then "key=value\n" per entry, then "\n",
// for every section in table order.
//
// Values are text; integers are decimal. Missing sections or keys silently
// give the caller's default.
#pragma once

#include <string>

#include "util/NamedTable.h"

struct Entry {
    char *key;    // owned copy
    char *value;  // owned text, never null
};

struct Section {
    Section();
    ~Section();
    char *name;          // owned copy
    NamedTable entries;  // key -> Entry*, owns its entries
};

struct SettingsStore {
    SettingsStore();
    NamedTable sections;  // name -> Section*, owns its sections
    std::string path;     // last file loaded or saved successfully
};

// The user's settings file, "settings.ini", found in the config folder
// (util/UserFolders.h; the working folder unless set).
extern const char *const kSettingsFile;

// The user's settings; the first call loads kSettingsFile (once, whatever
// the outcome). The plain-file fallback of the archive layer must still be on.
SettingsStore &settings();

// Reads the file through the archive layer. Logs "File %s not found" or
// "Loading \"%s\" failed." and keeps the old content on failure.
bool load(SettingsStore &store, const char *path);
// Writes the whole store in one piece (temp file + rename).
bool save(SettingsStore &store, const char *path);
// Drops every section and entry.
void clearStore(SettingsStore &store);

Section *findSection(SettingsStore &store, const char *name);
Entry *findEntry(Section *section, const char *key);  // null section gives null

// The value as a decimal integer; `fallback` when the section, key or value
// is missing or the value is not a decimal integer (spaces around allowed).
int getInt(SettingsStore &store, const char *section, const char *key, int fallback);
// Creates the section and entry when missing; stores "%d" of `value`.
void setInt(SettingsStore &store, const char *section, const char *key, int value);

// The stored text, or `fallback` when missing. The pointer stays valid until
// the entry is changed or removed.
const char *getText(SettingsStore &store, const char *section, const char *key, const char *fallback);
// Creates the section and entry when missing; stores a copy of `value`
// (null stores an empty text).
void setText(SettingsStore &store, const char *section, const char *key, const char *value);
// Removes one entry; false when it was not there.
bool removeEntry(SettingsStore &store, const char *section, const char *key);
