/*
 * Keeps up to MaxLanguages tag-to-text tables and a current index, and turns tags into visible
 * text through them. loadLanguage copies the "Language" section of a settings file into one table.
 * setLanguage picks the current table and calls the refresh hook so that shown text is looked up
 * again. lookupTag falls back from the current table to English to the tag itself. While the
 * missing-tag log is open, each unresolved tag is recorded once, and finishLanguageLog writes them
 * out.
 */
#include "util/Language.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/NamedTable.h"
#include "util/Settings.h"

static const char *LanguageSection = "Language";
static const char *LanguageLogPath = "language-tags.txt";

static void freeText(void *value) { free(value); }

// Tag -> owned translation text, one table per language.
static NamedTable gTables[MaxLanguages] = {
    NamedTable(32, freeText), NamedTable(32, freeText), NamedTable(32, freeText), NamedTable(32, freeText),
    NamedTable(32, freeText), NamedTable(32, freeText), NamedTable(32, freeText), NamedTable(32, freeText),
};
static int gCurrent = -1;
static void (*gRefreshHook)() = nullptr;

// The missing-tag log: tags shown without translation, in the order seen.
static bool gLogOpen = false;
static NamedTable gMissingTags(32);

bool loadLanguage(const char *path, int index)
{
    if (index < 0 || index >= MaxLanguages) {
        logError("Loading language-map from \"%s\" failed", path ? path : "");
        return false;
    }
    SettingsStore store;
    Section *section = nullptr;
    if (load(store, path)) section = findSection(store, LanguageSection);
    if (!section) {
        logError("Loading language-map from \"%s\" failed", path ? path : "");
        return false;
    }
    NamedTable &table = gTables[index];
    table.clear();
    // Turned on so a lookup miss in a loaded table is logged through NamedTable::find;
    // resetLanguages turns it off again.
    table.reportMissing = true;
    for (uint32_t i = 0; i < section->entries.count(); ++i) {
        const Entry *entry = (const Entry *)section->entries.valueAt(i);
        // The text is copied because the store and its entries are freed when this function
        // returns; a copy the table refused is freed here.
        char *text = strdup(entry->value);
        if (text && !table.insert(entry->key, text)) free(text);
    }
    return true;
}

void setLanguage(int index)
{
    // The unsigned cast pushes negative indexes above the range too, so one test rejects both
    // ends.
    if ((unsigned)index >= (unsigned)MaxLanguages) return;
    // A language without texts would show raw tags everywhere: English serves.
    if (index != EnglishLanguage && gTables[index].count() == 0) {
        logInfo("Language %d has no texts; using English", index);
        index = EnglishLanguage;
    }
    // Example: setLanguage(3) with table 3 empty while English is current falls back to 0, equals
    // gCurrent and returns without calling the hook.
    if (index == gCurrent) return;
    gCurrent = index;
    if (gRefreshHook) gRefreshHook();
}

int currentLanguage() { return gCurrent; }

void setLanguageRefreshHook(void (*hook)()) { gRefreshHook = hook; }

const char *lookupTag(const char *tag)
{
    if (!tag) return "";
    if (gCurrent < 0) return tag;
    const char *text = (const char *)gTables[gCurrent].find(tag);
    if (text) return text;
    // A tag this language lacks shows its English text.
    if (gCurrent != EnglishLanguage) {
        text = (const char *)gTables[EnglishLanguage].find(tag);
        if (text) return text;
    }
    // Only the keys of this table matter; the values are unused markers.
    if (gLogOpen && gMissingTags.indexOf(tag) < 0) gMissingTags.insert(tag, (void *)1);
    return tag;
}

void startLanguageLog()
{
    if (gLogOpen) return;
    // Writing the header now tells at once whether the file can be written.
    static const char header[] = "[Language]\n";
    if (!writeFileAtomic(LanguageLogPath, header, sizeof header - 1)) {
        logError("Language logging failed");
        return;
    }
    gLogOpen = true;
}

bool languageLogOpen() { return gLogOpen; }

void finishLanguageLog()
{
    if (!gLogOpen) return;
    std::string text = "[Language]\n";
    for (uint32_t i = 0; i < gMissingTags.count(); ++i) {
        text += gMissingTags.keyAt(i);
        text += "=.\n";
    }
    if (!writeFileAtomic(LanguageLogPath, text.data(), text.size())) logError("Language logging failed");
    gMissingTags.clear();
    gLogOpen = false;
}

void resetLanguages()
{
    for (NamedTable &table : gTables) {
        table.clear();
        table.reportMissing = false;
    }
    gMissingTags.clear();
    gLogOpen = false;
    gCurrent = -1;
}
