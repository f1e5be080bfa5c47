// The two language files: same tags, every tag the code looks up, texts
// that survive the single-byte conversion, and formats that are safe.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "AssetTestUtil.h"
#include "TestUtil.h"
#include "util/CharMap.h"

namespace {

const char *const kLanguageFiles[2] = {"media/language-tags-en.txt", "media/language-tags-sr.txt"};

std::map<std::string, std::string> tableOf(const std::string &path)
{
    std::map<std::string, std::string> table;
    for (auto &e : languageEntries(path)) table.insert(e);
    return table;
}

// Names of the level server's form fields: they look like tags but travel
// on the wire, never through the language tables.
std::set<std::string> formFieldNames()
{
    std::set<std::string> names;
    const std::regex field("fields\\.push_back\\(\\{\\s*\"([^\"]+)\"");
    std::string text = readFile(sourcePath("src/game/online/NetMan.cpp"));
    for (auto it = std::sregex_iterator(text.begin(), text.end(), field); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1].str());
    return names;
}

// Tags the code names: literals passed to the lookup and binding calls,
// upper-case words joined by underscores (names of libraries' variables and
// the server's form fields excepted), and the numbered credit lines behind
// "CREDITS_%d".
std::set<std::string> tagsInSources()
{
    std::set<std::string> tags = sourceLiterals("([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+!?)");
    const std::set<std::string> fields = formFieldNames();
    for (auto it = tags.begin(); it != tags.end();) {
        bool library = it->rfind("SDL_", 0) == 0 || it->rfind("GL_", 0) == 0 || it->rfind("EGL_", 0) == 0 ||
                       it->rfind("ASAN_", 0) == 0 || it->rfind("XDG_", 0) == 0;
        it = library || fields.count(*it) ? tags.erase(it) : std::next(it);
    }
    for (const std::string &t : sourceLiterals("_G_[A-Z0-9_]+")) tags.insert(t);
    if (!sourceLiterals("CREDITS_%d").empty())
        for (int i = 0; i < 30; ++i) tags.insert("CREDITS_" + std::to_string(i));
    return tags;
}

// Tags passed to lookupTag / bindText as literals, of any spelling.
std::set<std::string> tagsInCalls()
{
    std::set<std::string> tags;
    const std::regex call("(?:lookupTag|bindText)\\s*\\(\\s*\"([^\"]+)\"");
    for (const auto &entry : std::filesystem::recursive_directory_iterator(sourcePath("src"))) {
        std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::string text = readFile(entry.path().string());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it)
            tags.insert((*it)[1].str());
    }
    return tags;
}

}  // namespace

TEST(LanguageFiles, BothDefineTheSameTags)
{
    ASSERT_TRUE(mountGameData());
    auto en = tableOf(kLanguageFiles[0]), sr = tableOf(kLanguageFiles[1]);
    ASSERT_GT(en.size(), 100u);
    for (auto &e : en) EXPECT_TRUE(sr.count(e.first)) << e.first << " has no Serbian text";
    for (auto &e : sr) EXPECT_TRUE(en.count(e.first)) << e.first << " has no English text";
}

TEST(LanguageFiles, HoldEveryTagTheCodeLooksUp)
{
    ASSERT_TRUE(mountGameData());
    std::set<std::string> wanted = tagsInSources();
    for (const std::string &t : tagsInCalls()) wanted.insert(t);
    EXPECT_FALSE(wanted.empty());
    for (const char *file : kLanguageFiles) {
        auto table = tableOf(file);
        for (const std::string &tag : wanted) {
            auto it = table.find(tag);
            if (it == table.end())
                ADD_FAILURE() << file << " lacks " << tag;
            else
                EXPECT_FALSE(it->second.empty()) << file << ": " << tag << " is empty";
        }
    }
}

// What the game reads back equals the UTF-8 source once mapped back, so
// every diacritic made it through the conversion and the game's reader.
TEST(LanguageFiles, ConvertedTextsMatchTheUtf8Sources)
{
    ASSERT_TRUE(mountGameData());
    const char *sources[2] = {"assets/lang/language-tags-en.txt", "assets/lang/language-tags-sr.txt"};
    for (int f = 0; f < 2; ++f) {
        auto table = tableOf(kLanguageFiles[f]);
        std::ifstream in(sourcePath(sources[f]));
        std::string line;
        int checked = 0;
        while (std::getline(in, line)) {
            size_t eq = line.find('=');
            if (line.empty() || line[0] == '#' || line[0] == '[' || eq == std::string::npos) continue;
            std::string tag = line.substr(0, eq);
            ASSERT_TRUE(table.count(tag)) << tag;
            EXPECT_EQ(gameTextToUtf8(table[tag]), line.substr(eq + 1)) << sources[f] << ": " << tag;
            ++checked;
        }
        EXPECT_EQ(checked, (int)table.size());
    }
    EXPECT_EQ(tableOf(kLanguageFiles[1])["_G_LOADING"], std::string("U\x80itavanje..."));
}

// Feat texts are printf formats given one integer; the result is cut to 31
// characters, the loading caption to 15.
TEST(LanguageFiles, FormatsAndLengthsFitTheirUse)
{
    ASSERT_TRUE(mountGameData());
    for (const char *file : kLanguageFiles) {
        auto table = tableOf(file);
        for (auto &e : table) {
            size_t first = e.second.find('%');
            bool feat = e.first.rfind("F_", 0) == 0;
            if (feat) {
                ASSERT_NE(first, std::string::npos) << file << ": " << e.first << " shows no points";
                EXPECT_EQ(e.second.compare(first, 2, "%d"), 0) << file << ": " << e.first;
                EXPECT_EQ(e.second.find('%', first + 1), std::string::npos) << file << ": " << e.first;
                EXPECT_LE(e.second.size() - 2 + 6, 31u) << file << ": " << e.first << " is cut";
            } else if (e.first == "LEVEL_COMPLETE" || e.first == "PERSONAL_BEST") {
                EXPECT_EQ(first, std::string::npos) << file << ": " << e.first << " is also drawn as it stands";
            }
        }
        EXPECT_LE(table["_G_LOADING"].size(), 15u) << file;
    }
}
