// The three archives hold every "media/..." file the code asks for.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "AssetTestUtil.h"
#include "TestUtil.h"

namespace {

// Runs `pk7 list` on one archive: name -> size.
std::map<std::string, long> listArchive(const std::string &archive)
{
    std::map<std::string, long> names;
    std::string cmd = "'" + toolPath("pk7") + "' list '" + dataPath(archive) + "'";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return names;
    char line[512];
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        size_t tab = s.find('\t');
        if (tab != std::string::npos) names[s.substr(0, tab)] = atol(s.c_str() + tab + 1);
    }
    EXPECT_EQ(pclose(p), 0) << cmd;
    return names;
}

// The files a requested name stands for: a name without an extension is a
// font base name (".ini" and ".png"); folders and printf patterns are no
// files.
std::vector<std::string> filesFor(const std::string &name)
{
    if (name.back() == '/' || name.find('%') != std::string::npos) return {};
    size_t slash = name.rfind('/');
    if (name.find('.', slash) == std::string::npos) return {name + ".ini", name + ".png"};
    return {name};
}

}  // namespace

TEST(ArchiveContents, EveryRequestedMediaFileIsPacked)
{
    std::map<std::string, long> packed;
    for (const char *a : kArchives) {
        std::map<std::string, long> names = listArchive(a);
        EXPECT_FALSE(names.empty()) << a << " lists nothing";
        packed.insert(names.begin(), names.end());
    }
    std::set<std::string> requested = sourceLiterals("media/[^\"]+");
    ASSERT_TRUE(mountGameData());
    std::string tileset = readGameFile("media/tileset.xml");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(tileset, m, std::regex("textureName=\"([^\"]+)\"")));
    requested.insert(m[1].str());

    for (const std::string &name : requested) {
        for (const std::string &file : filesFor(name)) {
            auto it = packed.find(file);
            if (it == packed.end()) {
                ADD_FAILURE() << "no archive holds " << file;
                continue;
            }
            EXPECT_GT(it->second, 0) << file << " is empty";
        }
    }
}
