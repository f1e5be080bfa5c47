// langconv turns a UTF-8 language file into game text, and refuses files
// the game would misread, writing nothing for them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "TestUtil.h"

namespace {

int runLangconv(const std::string &input, const std::string &out)
{
    writeFile("langconv-in.txt", input);
    // The old output is removed first, so exists() afterwards reflects only this run.
    remove(out.c_str());
    // The tool path is single-quoted so spaces in it survive the shell, and stderr is dropped.
    // system returns the shell's status, which is nonzero when the tool refuses the file.
    std::string cmd = "'" + toolPath("langconv") + "' langconv-in.txt " + out + " 2>/dev/null";
    return system(cmd.c_str());
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

TEST(Langconv, ConvertsDiacriticsAndTrimsBlanks)
{
    // The input has leading blanks, trailing blanks with a CRLF, and a second '=' inside the
    // value. Only the first '=' splits the tag from its text.
    ASSERT_EQ(runLangconv("# note\n[Language]\n  _G_LOADING=U\xC4\x8Ditavanje...  \r\nT=a=b\n", "ok.txt"), 0);
    EXPECT_EQ(readFile("ok.txt"), "# note\n[Language]\n_G_LOADING=U\x80itavanje...\nT=a=b\n");
}

TEST(Langconv, RefusesFilesTheGameWouldMisread)
{
    struct Case {
        const char *what;
        std::string input;
    };
    const Case cases[] = {
        {"character outside the set", "[Language]\nEURO=5 \xE2\x82\xAC\n"},
        {"tag defined twice", "[Language]\nA=1\nA=2\n"},
        {"no Language section", "[language]\nA=1\n"},
        {"entry without '='", "[Language]\nJUST TEXT\n"},
        {"line the reader would cut", "[Language]\nLONG=" + std::string(1100, 'x') + "\n"},
    };
    for (const Case &c : cases) {
        EXPECT_NE(runLangconv(c.input, "bad.txt"), 0) << c.what;
        EXPECT_FALSE(exists("bad.txt")) << c.what << ": output written";
    }
}
