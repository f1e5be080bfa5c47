/*
 * Test helpers over the packed game data and the source tree. mountGameData mounts all three
 * archives once and turns off the plain-file fallback. readGameFile and languageEntries call it
 * first, so they see only what the archives hold. sourceLiterals scans every .h and .cpp file
 * under src/ for string literals and keeps those that match a given pattern.
 */
#include "AssetTestUtil.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "TestUtil.h"
#include "util/ArchiveFS.h"
#include "util/Settings.h"

const char *const kArchives[3] = {"quillo-data-1.pk7", "quillo-data-2.pk7", "quillo-arm-patch-2.pk7"};

bool mountGameData()
{
    // The state is -1 before the first call, 1 when every archive mounted and 0 otherwise. A
    // failure is remembered and not tried again in the same process.
    static int mounted = -1;
    if (mounted < 0) {
        mounted = 1;
        // The loop tries every archive even after one fails, so later archives are still mounted.
        for (const char *a : kArchives)
            if (!ArchiveFS::mount(dataPath(a).c_str())) mounted = 0;
        ArchiveFS::setPlainFallback(false);
    }
    return mounted == 1;
}

std::string readGameFile(const std::string &name, bool *found)
{
    mountGameData();
    MemBuffer *buf = ArchiveFS::readFile(name.c_str());
    if (found) *found = buf != nullptr;
    if (!buf) return "";
    std::string bytes((const char *)buf->data, buf->size);
    freeMemBuffer(buf);
    return bytes;
}

std::set<std::string> sourceLiterals(const std::string &pattern)
{
    namespace fs = std::filesystem;
    std::set<std::string> found;
    // Matches a quote, then any run of characters other than a quote, backslash or newline, or a
    // backslash followed by any character, then the closing quote. Escaped quotes therefore stay
    // inside the literal.
    const std::regex literal("\"((?:[^\"\\\\\\n]|\\\\.)*)\"");
    const std::regex wanted(pattern);
    for (const auto &entry : fs::recursive_directory_iterator(sourcePath("src"))) {
        std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::string text = readFile(entry.path().string());
        // A quote as a character literal would throw the literal scan off.
        for (const char *q : {"'\\\"'", "'\"'"})
            for (size_t at; (at = text.find(q)) != std::string::npos;) text.replace(at, strlen(q), "' '");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it) {
            std::string s = (*it)[1].str();
            std::smatch m;
            // When the pattern has a group and that group took part in the match, only the group's
            // text is stored. Otherwise the whole literal is stored.
            if (std::regex_match(s, m, wanted)) found.insert(m.size() > 1 && m[1].matched ? m[1].str() : s);
        }
    }
    return found;
}

std::vector<std::pair<std::string, std::string>> languageEntries(const std::string &path)
{
    std::vector<std::pair<std::string, std::string>> out;
    mountGameData();
    SettingsStore store;
    // A file that is missing or does not load gives an empty list, the same as a file with no
    // Language section.
    if (!load(store, path.c_str())) return out;
    Section *section = findSection(store, "Language");
    if (!section) return out;
    for (uint32_t i = 0; i < section->entries.count(); ++i) {
        const Entry *e = (const Entry *)section->entries.valueAt(i);
        out.emplace_back(e->key, e->value);
    }
    return out;
}
