// Language tags: every visible text is looked up by tag ("_G_LOADING",
// "AUTH_FAIL1") in the table of the current language. Up to 8 tables;
// language 0 is English, 1 Serbian. Before a language is set every lookup
// returns the tag itself.
//
// Language files use the settings file format; the translations are the
// entries of the section "Language" (exact case): key = tag, value = text
// (everything after the first '=', unchanged).
//
// Switching the language calls the refresh hook, which the state manager
// installs with setLanguageRefreshHook(): it rewrites every state's text
// bindings through lookupTag().
#pragma once

const int MaxLanguages = 8;
const int EnglishLanguage = 0;  // the fallback for missing languages and tags

// Fills table `index` (0..7) from a language file read through the archive
// layer. On failure logs "Loading language-map from \"%s\" failed" and leaves
// the table as it was.
bool loadLanguage(const char *path, int index);
// Makes table `index` current and calls the refresh hook. Indexes outside
// 0..7 and the current index do nothing; a table without texts makes
// English current instead.
void setLanguage(int index);
// -1 before setLanguage, else 0..7.
int currentLanguage();

// The translation of `tag`, else its English text, or `tag` itself (the same
// pointer) when there is none; a miss in a loaded table logs "Key missing - \"<tag>\"". A null tag
// gives "".
const char *lookupTag(const char *tag);

// Called by setLanguage after the language changed (null: none).
void setLanguageRefreshHook(void (*hook)());

// Starts collecting tags shown without translation for "language-tags.txt"
// (a developer aid). Logs "Language logging failed" when the file cannot be
// written.
void startLanguageLog();
bool languageLogOpen();
// Writes "[Language]\n" and one "%s=.\n" line per collected tag, in
// collection order, to "language-tags.txt" and closes the log. The main loop
// calls it when it ends; nothing happens when the log is not open.
void finishLanguageLog();

// Frees every table and the log state and returns to "no language" (-1).
void resetLanguages();
