/*
 * Parses INI-style text into a SettingsStore, writes it back, and reads and changes single values.
 * load reads the whole file through the archive layer into a MemBuffer, and parseLines turns it
 * into Section and Entry objects held by owning NamedTables. save rebuilds the text in table order
 * for writeFileAtomic. The setters go through findOrCreateEntry, so missing sections and keys are
 * made on demand.
 */
#include "util/Settings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/ArchiveFS.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/MemBuffer.h"
#include "util/UserFolders.h"

static const uint32_t MaxLine = 1024;

static void freeEntry(void *value)
{
    Entry *entry = (Entry *)value;
    free(entry->key);
    free(entry->value);
    free(entry);
}

static void freeSection(void *value) { delete (Section *)value; }

Section::Section() : name(nullptr), entries(32, freeEntry) {}

Section::~Section() { free(name); }

SettingsStore::SettingsStore() : sections(32, freeSection) {}

void clearStore(SettingsStore &store) { store.sections.clear(); }

// A section named `name`, added to the store; null when the name is taken or
// memory runs out.
static Section *addSection(SettingsStore &store, const char *name, size_t length)
{
    // When insert refuses the name, for example one already taken, deleting the section frees the
    // name copy as well.
    Section *section = new Section();
    section->name = strndup(name, length);
    if (!section->name || !store.sections.insert(section->name, section)) {
        delete section;
        return nullptr;
    }
    return section;
}

// Adds key=value to the section unless the key is already there.
static void addEntry(Section *section, const char *key, size_t keyLength, const char *value)
{
    Entry *entry = (Entry *)calloc(1, sizeof(Entry));
    if (!entry) return;
    entry->key = strndup(key, keyLength);
    entry->value = strdup(value);
    // Any failed step, including an empty key or one the section already has, frees the whole
    // entry, so the first entry of a key stays.
    if (!entry->key || !entry->value || !section->entries.insert(entry->key, entry)) freeEntry(entry);
}

// Trims spaces at both ends in place; returns the start of the trimmed text.
static char *trimSpaces(char *line)
{
    while (*line == ' ') ++line;
    size_t n = strlen(line);
    while (n > 0 && line[n - 1] == ' ') line[--n] = '\0';
    return line;
}

static void parseLines(SettingsStore &store, MemBuffer *buffer)
{
    char raw[MaxLine + 1];
    Section *current = nullptr;  // null before the first header and under a dropped duplicate
    while (memReadLine(buffer, raw, MaxLine) >= 0) {
        char *line = trimSpaces(raw);
        size_t length = strlen(line);
        // Example: "a=" (2 characters) is skipped, while "ab=" is kept with an empty value.
        if (length < 3 || line[0] == '#') continue;
        if (line[0] == '[') {
            // Example: "[Video]" has length 7, so the name is the 5 characters from line + 1. A
            // name already taken makes current null, so the lines below it are skipped up to the
            // next header.
            current = addSection(store, line + 1, length - 2);
            continue;
        }
        const char *equals = strchr(line, '=');
        if (!current || !equals) continue;
        addEntry(current, line, (size_t)(equals - line), equals + 1);
    }
}

bool load(SettingsStore &store, const char *path)
{
    if (!path || !*path) return false;
    // A reported size of 0 counts as not found, so an empty file is not loaded either.
    if (ArchiveFS::fileSize(path) == 0) {
        logError("File %s not found", path);
        return false;
    }
    MemBuffer *buffer = ArchiveFS::readFile(path);
    if (!buffer) {
        logError("Loading \"%s\" failed.", path);
        return false;
    }
    // The store is emptied only after the read succeeded, which keeps the old content on every
    // failure above.
    clearStore(store);
    parseLines(store, buffer);
    freeMemBuffer(buffer);
    store.path = path;
    return true;
}

bool save(SettingsStore &store, const char *path)
{
    if (!path || !*path) return false;
    std::string text;
    for (uint32_t i = 0; i < store.sections.count(); ++i) {
        Section *section = (Section *)store.sections.valueAt(i);
        text += '[';
        text += section->name;
        text += "]\n";
        for (uint32_t j = 0; j < section->entries.count(); ++j) {
            Entry *entry = (Entry *)section->entries.valueAt(j);
            text += entry->key;
            text += '=';
            text += entry->value;
            text += '\n';
        }
        text += '\n';
    }
    // The text is built whole first so one atomic write replaces the file; path changes only on
    // success.
    if (!writeFileAtomic(path, text.data(), text.size())) return false;
    store.path = path;
    return true;
}

Section *findSection(SettingsStore &store, const char *name) { return (Section *)store.sections.find(name); }

Entry *findEntry(Section *section, const char *key) { return section ? (Entry *)section->entries.find(key) : nullptr; }

static Entry *findOrCreateEntry(SettingsStore &store, const char *sectionName, const char *key)
{
    if (!sectionName || !*sectionName || !key || !*key) return nullptr;
    Section *section = findSection(store, sectionName);
    if (!section) section = addSection(store, sectionName, strlen(sectionName));
    if (!section) return nullptr;
    Entry *entry = findEntry(section, key);
    if (entry) return entry;
    // addEntry returns nothing, so the entry is looked up again; a failed add gives null.
    addEntry(section, key, strlen(key), "");
    return findEntry(section, key);
}

int getInt(SettingsStore &store, const char *section, const char *key, int fallback)
{
    Entry *entry = findEntry(findSection(store, section), key);
    if (!entry || !entry->value) return fallback;
    const char *text = entry->value;
    char *end = nullptr;
    errno = 0;
    // strtol skips leading white space itself; the loop below allows spaces only at the end.
    // Example: " 42 " gives 42, "42x" the fallback.
    long value = strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX) return fallback;
    while (*end == ' ') ++end;
    return *end ? fallback : (int)value;
}

void setInt(SettingsStore &store, const char *section, const char *key, int value)
{
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    setText(store, section, key, text);
}

const char *getText(SettingsStore &store, const char *section, const char *key, const char *fallback)
{
    Entry *entry = findEntry(findSection(store, section), key);
    return entry && entry->value ? entry->value : fallback;
}

void setText(SettingsStore &store, const char *section, const char *key, const char *value)
{
    Entry *entry = findOrCreateEntry(store, section, key);
    if (!entry) return;
    char *copy = strdup(value ? value : "");
    if (!copy) return;
    // The new copy is made before the old text is freed, so a failed strdup leaves the value as it
    // was.
    free(entry->value);
    entry->value = copy;
}

bool removeEntry(SettingsStore &store, const char *section, const char *key)
{
    Section *found = findSection(store, section);
    return found && found->entries.remove(key);
}

const char *const kSettingsFile = "settings.ini";

SettingsStore &settings()
{
    static SettingsStore store;
    static bool loaded = false;
    if (!loaded) {
        // The flag is set before loading, so a failed load is not retried and the store stays
        // empty.
        loaded = true;
        load(store, configFile(kSettingsFile).c_str());
    }
    return store;
}
