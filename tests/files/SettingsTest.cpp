/*
 * Settings store tests: load parses ini text into named sections of key/value entries, save writes
 * them back, and get/set/remove helpers work on a store in memory. dump flattens a store into
 * nested std::maps so a whole parse result compares in one expectation. Cases pin the line rules,
 * that failed loads keep earlier content and path, the written form and its round trip, integer
 * parsing with fallbacks, quiet misses, the shared instance loaded once, and reading through a
 * mounted archive.
 */
#include <map>
#include <string>

#include "FilesFixture.h"
#include "util/Settings.h"

// The whole store as section -> key -> value, in a form that compares easily.
typedef std::map<std::string, std::map<std::string, std::string>> Dump;

// Walks sections and entries by index and casts each valueAt to Section or Entry; as std::map
// keys, order is not compared here, so order is checked only in the saved text.
static Dump dump(SettingsStore &store)
{
    Dump out;
    for (uint32_t i = 0; i < store.sections.count(); ++i) {
        Section *section = (Section *)store.sections.valueAt(i);
        // out[name] creates the key even with no entries, so an empty section dumps as {}, as in
        // the comments case.
        auto &entries = out[section->name];
        for (uint32_t j = 0; j < section->entries.count(); ++j) {
            Entry *entry = (Entry *)section->entries.valueAt(j);
            entries[entry->key] = entry->value;
        }
    }
    return out;
}

TEST_F(FilesTest, SettingsParseRules)
{
    // "k=" plus 1022 x's is exactly 1024 bytes, so the cut falls just before "z=9", which is then
    // read as its own entry.
    const std::string longLine = "k=" + std::string(1022, 'x') + "z=9";
    // Each case is a label, a file text and the expected dump; "[ab" shows the header's first and
    // last characters are dropped whatever they are, giving "a", and the junk text is built with
    // length 18 so its leading NUL byte is kept.
    const struct {
        const char *what;
        std::string text;
        Dump expected;
    } cases[] = {
        {"first entry of a key wins", "[vid]\nscreenX=800\nscreenX=640\n", {{"vid", {{"screenX", "800"}}}}},
        {"entry before any section is ignored", "x=1\n[a]\ny=2\n", {{"a", {{"y", "2"}}}}},
        {"header loses its first and last character",
         "[ab]\nk=1\n[ab\nq=2\n",
         {{"ab", {{"k", "1"}}}, {"a", {{"q", "2"}}}}},
        {"short lines and comments", "[s]\n##\n#a=b\nab\n", {{"s", {}}}},
        {"empty value", "[s]\nkey=\n", {{"s", {{"key", ""}}}}},
        {"no trimming around '='", "[s]\na = b\n", {{"s", {{"a ", " b"}}}}},
        {"value keeps later '='", "[s]\nT=a=b\n", {{"s", {{"T", "a=b"}}}}},
        {"lines trimmed of spaces", "   [s]  \n  a=1   \n", {{"s", {{"a", "1"}}}}},
        {"CR and CR LF end lines", "[s]\ra=1\r\nb=2\r\r\nc=3", {{"s", {{"a", "1"}, {"b", "2"}, {"c", "3"}}}}},
        {"first section of a name wins", "[s]\na=1\n[s]\nb=2\n[t]\nc=3\n", {{"s", {{"a", "1"}}}, {"t", {{"c", "3"}}}}},
        {"line cut at 1024 bytes, rest read as next line",
         "[s]\n" + longLine + "\n",
         {{"s", {{"k", std::string(1022, 'x')}, {"z", "9"}}}}},
        {"junk without sections", std::string("\0\x01=\x02\nno section=1\n", 18), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("case.ini", c.text);
        // A fresh store per case, since first-wins rules would otherwise keep values from earlier
        // cases.
        SettingsStore store;
        ASSERT_TRUE(load(store, "case.ini"));
        EXPECT_EQ(dump(store), c.expected);
        EXPECT_EQ(store.path, "case.ini");
    }
}

TEST_F(FilesTest, SettingsLoadFailureKeepsContent)
{
    SettingsStore store;
    // Set before the failed loads to show that none of them clears existing content.
    setInt(store, "vid", "frameskip", 2);
    std::string log = logOf("settings-fail.log", [&] {
        EXPECT_FALSE(load(store, "missing.ini"));
        writeFile("empty.ini", "");
        EXPECT_FALSE(load(store, "empty.ini"));
        EXPECT_FALSE(load(store, ""));
        EXPECT_FALSE(load(store, nullptr));
    });
    // A file of zero length is reported with the same "not found" line as a missing one.
    EXPECT_NE(log.find("[ERROR] File missing.ini not found\n"), std::string::npos);
    EXPECT_NE(log.find("[ERROR] File empty.ini not found\n"), std::string::npos);
    EXPECT_EQ(getInt(store, "vid", "frameskip", 0), 2);
    // No load succeeded, so no path was recorded.
    EXPECT_EQ(store.path, "");
}

TEST_F(FilesTest, SettingsSaveWrittenForm)
{
    SettingsStore store;
    // An empty store still saves successfully, as an empty file.
    EXPECT_TRUE(save(store, "empty-out.ini"));
    EXPECT_EQ(readFile("empty-out.ini"), "");

    setInt(store, "misc", "language", 1);
    ASSERT_TRUE(save(store, "misc.ini"));
    EXPECT_EQ(readFile("misc.ini"), "[misc]\nlanguage=1\n\n");
    EXPECT_EQ(store.path, "misc.ini");

    setText(store, "user", "name", "Ana = B");
    setInt(store, "misc", "lang", -3);
    ASSERT_TRUE(save(store, "two.ini"));
    // Sections and entries come out in the order they were set, each section followed by a blank
    // line; a value holding spaces and '=' is written as is.
    EXPECT_EQ(readFile("two.ini"), "[misc]\nlanguage=1\nlang=-3\n\n[user]\nname=Ana = B\n\n");

    SettingsStore again;
    ASSERT_TRUE(load(again, "two.ini"));
    EXPECT_EQ(dump(again), dump(store));

    // A failed save leaves the previous path in place.
    EXPECT_FALSE(save(store, "no-such-folder/x.ini"));
    EXPECT_EQ(store.path, "two.ini");
}

TEST_F(FilesTest, SettingsIntegersAndTexts)
{
    writeFile("values.ini", "[v]\nplain=12\nneg=-5\nword=abc\nempty=\ntail=12abc\nlead= 7\nhuge=99999999999\n");
    SettingsStore store;
    ASSERT_TRUE(load(store, "values.ini"));
    // Only a whole integer counts: "abc", empty, "12abc" and a value beyond int range all give the
    // fallback 42, while a leading space as in " 7" is accepted.
    const struct {
        const char *section, *key;
        int expected;
    } cases[] = {
        {"v", "plain", 12}, {"v", "neg", -5},  {"v", "word", 42},   {"v", "empty", 42},         {"v", "tail", 42},
        {"v", "lead", 7},   {"v", "huge", 42}, {"v", "absent", 42}, {"nosection", "plain", 42},
    };
    for (const auto &c : cases) EXPECT_EQ(getInt(store, c.section, c.key, 42), c.expected) << c.key;

    // setInt creates a missing section and key, and overwrites an existing value.
    setInt(store, "new", "n", 123456);
    setInt(store, "v", "plain", 7);
    EXPECT_EQ(getInt(store, "new", "n", 0), 123456);
    EXPECT_EQ(getInt(store, "v", "plain", 0), 7);
    EXPECT_STREQ(getText(store, "v", "word", "none"), "abc");
    EXPECT_STREQ(getText(store, "v", "absent", "none"), "none");
    setText(store, "v", "word", "longer text than before");
    EXPECT_STREQ(findEntry(findSection(store, "v"), "word")->value, "longer text than before");
    // findEntry accepts a null section and returns null for it.
    EXPECT_EQ(findEntry(nullptr, "word"), nullptr);
    EXPECT_TRUE(removeEntry(store, "v", "word"));
    // Removing an entry that is already gone reports false.
    EXPECT_FALSE(removeEntry(store, "v", "word"));
    EXPECT_STREQ(getText(store, "v", "word", "gone"), "gone");
}

TEST_F(FilesTest, SettingsMissingKeysAreSilent)
{
    SettingsStore store;
    setInt(store, "vid", "frameskip", 1);
    std::string log = logOf("settings-quiet.log", [&] {
        EXPECT_EQ(getInt(store, "vid", "nokey", 5), 5);
        EXPECT_EQ(getInt(store, "nosection", "x", 6), 6);
    });
    EXPECT_EQ(log.find("Key missing"), std::string::npos);
}

// settings() loads "settings.ini" once and never again.
TEST_F(FilesTest, SettingsInstanceLoadsOnce)
{
    writeFile("settings.ini", "[vid]\nframeskip=3\n");
    SettingsStore &first = settings();
    EXPECT_EQ(getInt(first, "vid", "frameskip", 0), 3);
    writeFile("settings.ini", "[vid]\nframeskip=9\n");
    // Each call returns the same store object.
    EXPECT_EQ(&settings(), &first);
    EXPECT_EQ(getInt(settings(), "vid", "frameskip", 0), 3);
}

TEST_F(FilesTest, SettingsReadFromArchive)
{
    writeFile("cfg.pk7", makeArchive({{"conf/game.ini", "[net]\nconfirm=1\n"}}, 3));
    ASSERT_TRUE(ArchiveFS::mount("cfg.pk7"));
    // With the plain-file fallback off, the ini text can only come from the mounted archive.
    ArchiveFS::setPlainFallback(false);
    SettingsStore store;
    ASSERT_TRUE(load(store, "conf/game.ini"));
    EXPECT_EQ(getInt(store, "net", "confirm", 0), 1);
}
