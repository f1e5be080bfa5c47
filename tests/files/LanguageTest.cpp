/*
 * Tests the language tables: tag lookup and its fallbacks, loading tables from plain files or
 * mounted archives, switching languages, refusing bad files and logging missing tags. The fixture
 * builds on FilesTest, clears the tables around each test and installs a refresh hook that counts
 * its calls and records which language was current when it ran.
 */
#include <string>

#include "FilesFixture.h"
#include "util/Language.h"

static int gRefreshes = 0;
// Starts at -2, which currentLanguage() does not return here (-1 means none), so an unchanged
// value shows the hook never ran.
static int gLanguageSeenByHook = -2;
static void countRefresh()
{
    ++gRefreshes;
    gLanguageSeenByHook = currentLanguage();
}

class LanguageTest : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        resetLanguages();
        gRefreshes = 0;
        setLanguageRefreshHook(countRefresh);
    }
    void TearDown() override
    {
        // The hook is removed first, so the reset runs without it.
        setLanguageRefreshHook(nullptr);
        resetLanguages();
        FilesTest::TearDown();
    }
};

TEST_F(LanguageTest, NoLanguageGivesTheTagItself)
{
    const char *tag = "_G_LOADING";
    EXPECT_EQ(currentLanguage(), -1);
    // With no language set, lookup returns the very pointer it was given, and a null tag gives an
    // empty string.
    EXPECT_EQ(lookupTag(tag), tag);
    EXPECT_STREQ(lookupTag(nullptr), "");
}

TEST_F(LanguageTest, LookupHitsAndMisses)
{
    // Only lines under [Language] count: the value is everything after the first '=', leading
    // blanks stay, and the second T line does not replace the first.
    writeFile("en.txt", "[Other]\nGONE=not a translation\n[Language]\n_G_LOADING=Loading...\nT=a=b\n"
                        "LEAD=  two blanks\nT=second\n");
    ASSERT_TRUE(loadLanguage("en.txt", 0));
    setLanguage(0);
    EXPECT_STREQ(lookupTag("_G_LOADING"), "Loading...");
    EXPECT_STREQ(lookupTag("T"), "a=b");
    EXPECT_STREQ(lookupTag("LEAD"), "  two blanks");
    const char *missing = "NOT_THERE";
    std::string log = logOf("lang-miss.log", [&] {
        EXPECT_EQ(lookupTag(missing), missing);
        EXPECT_EQ(lookupTag("GONE"), std::string("GONE"));
    });
    // A missing tag is logged as an error with its name in quotes.
    EXPECT_NE(log.find("[ERROR] Key missing - \"NOT_THERE\"\n"), std::string::npos);
}

TEST_F(LanguageTest, SetLanguageRefreshesOnlyOnChange)
{
    writeFile("en.txt", "[Language]\nYES=Yes\n");
    writeFile("sr.txt", "[Language]\nYES=Da\n");
    ASSERT_TRUE(loadLanguage("en.txt", 0));
    ASSERT_TRUE(loadLanguage("sr.txt", 1));
    // Setting the same language twice refreshes only once.
    setLanguage(1);
    setLanguage(1);
    EXPECT_EQ(gRefreshes, 1);
    EXPECT_EQ(gLanguageSeenByHook, 1);  // the hook runs after the switch
    EXPECT_STREQ(lookupTag("YES"), "Da");
    // Indices 8, -1 and 1000 are ignored: language 1 stays current and the hook does not run.
    setLanguage(8);
    setLanguage(-1);
    setLanguage(1000);
    EXPECT_EQ(gRefreshes, 1);
    EXPECT_EQ(currentLanguage(), 1);
    setLanguage(0);
    EXPECT_EQ(gRefreshes, 2);
    EXPECT_STREQ(lookupTag("YES"), "Yes");
}

TEST_F(LanguageTest, MissingLanguagesAndTagsFallBackToEnglish)
{
    writeFile("en.txt", "[Language]\nYES=Yes\nNO=No\n");
    writeFile("sr.txt", "[Language]\nYES=Da\n");
    ASSERT_TRUE(loadLanguage("en.txt", 0));
    ASSERT_TRUE(loadLanguage("sr.txt", 1));
    struct Case {
        int language;  // asked for
        int current;   // then current
        const char *yes, *no;
    };
    // Languages 7 and 3 were never loaded, so asking for them makes English, table 0, current.
    const Case cases[] = {
        {1, 1, "Da", "No"},   // a tag Serbian lacks shows in English
        {7, 0, "Yes", "No"},  // a table without texts: English
        {3, 0, "Yes", "No"},
        {1, 1, "Da", "No"},
    };
    for (const Case &c : cases) {
        setLanguage(c.language);
        EXPECT_EQ(currentLanguage(), c.current) << c.language;
        EXPECT_STREQ(lookupTag("YES"), c.yes) << c.language;
        EXPECT_STREQ(lookupTag("NO"), c.no) << c.language;
    }
    const char *missing = "NOWHERE";
    EXPECT_EQ(lookupTag(missing), missing);
}

TEST_F(LanguageTest, BadFilesLeaveTheTableAsItWas)
{
    writeFile("good.txt", "[Language]\nOK=fine\n");
    ASSERT_TRUE(loadLanguage("good.txt", 0));
    setLanguage(0);
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"lower-case section name", "[language]\nOK=broken\n"},
        {"no sections at all", "OK=broken\nmore junk\n"},
        {"binary junk and an over-long line", std::string("\0\xff\x01[Lang\n", 9) + std::string(5000, '=') + "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("bad.txt", c.text);
        // A failed load logs the file name and keeps the previous table, so OK still reads "fine".
        std::string log = logOf("lang-bad.log", [] { EXPECT_FALSE(loadLanguage("bad.txt", 0)); });
        EXPECT_NE(log.find("[ERROR] Loading language-map from \"bad.txt\" failed\n"), std::string::npos);
        EXPECT_STREQ(lookupTag("OK"), "fine");
    }
    std::string log = logOf("lang-missing.log", [] {
        EXPECT_FALSE(loadLanguage("absent.txt", 0));
        // Slot 8 is refused even for a good file.
        EXPECT_FALSE(loadLanguage("good.txt", 8));
    });
    EXPECT_NE(log.find("Loading language-map from \"absent.txt\" failed"), std::string::npos);
    EXPECT_NE(log.find("Loading language-map from \"good.txt\" failed"), std::string::npos);
}

TEST_F(LanguageTest, ReloadReplacesTheWholeTable)
{
    writeFile("v1.txt", "[Language]\nA=1\nB=2\n");
    writeFile("v2.txt", "[Language]\nA=one\n");
    ASSERT_TRUE(loadLanguage("v1.txt", 2));
    // A second load into slot 2 replaces the whole table, so B from the first file is gone.
    ASSERT_TRUE(loadLanguage("v2.txt", 2));
    setLanguage(2);
    EXPECT_STREQ(lookupTag("A"), "one");
    EXPECT_STREQ(lookupTag("B"), "B");
}

TEST_F(LanguageTest, LoadsFromArchives)
{
    writeFile("lang.pk7", makeArchive({{"media/language-tags-sr.txt", "[Language]\nENABLE_SOUND=Ukljuci zvuk?\n"}}, 3));
    ASSERT_TRUE(ArchiveFS::mount("lang.pk7"));
    // With the fallback off, the text can only come from the archive.
    ArchiveFS::setPlainFallback(false);
    ASSERT_TRUE(loadLanguage("media/language-tags-sr.txt", 1));
    setLanguage(1);
    EXPECT_STREQ(lookupTag("ENABLE_SOUND"), "Ukljuci zvuk?");
}

TEST_F(LanguageTest, MissingTagLogListsEachTagOnce)
{
    writeFile("en.txt", "[Language]\nHAVE=have\n");
    ASSERT_TRUE(loadLanguage("en.txt", 0));
    setLanguage(0);
    // Tags looked up before the log opens are not written to it.
    lookupTag("BEFORE_LOG");
    startLanguageLog();
    ASSERT_TRUE(languageLogOpen());
    EXPECT_EQ(readFile("language-tags.txt"), "[Language]\n");
    lookupTag("FIRST");
    lookupTag("HAVE");
    lookupTag("SECOND");
    lookupTag("FIRST");
    finishLanguageLog();
    EXPECT_FALSE(languageLogOpen());
    // Each missing tag appears once, in first-seen order, with "." as its value; HAVE is found, so
    // it is left out.
    EXPECT_EQ(readFile("language-tags.txt"), "[Language]\nFIRST=.\nSECOND=.\n");
    // The written list is itself a language file.
    ASSERT_TRUE(loadLanguage("language-tags.txt", 3));
    setLanguage(3);
    EXPECT_STREQ(lookupTag("SECOND"), ".");
}
