/*
 * Tests the djb2 string hash and NamedTable, a keyed table that keeps insertion order. The tests
 * cover duplicate, empty and null keys, key copying, filling a null value, growth from 32 slots,
 * removal that shifts later entries, an optional free callback, and logging of misses only when
 * reportMissing is set.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "util/Log.h"
#include "util/NamedTable.h"

TEST(Djb2, KnownHashes)
{
    EXPECT_EQ(djb2("vid"), 193509064u);
    // The empty string gives the hash's starting value 5381, with no bytes mixed in.
    EXPECT_EQ(djb2(""), 5381u);
    // Bytes above 127 count as unsigned: 5381 * 33 + 0xE9.
    EXPECT_EQ(djb2("\xE9"), 5381u * 33u + 0xE9u);
}

TEST(NamedTable, FirstInsertionWinsAndOrderIsKept)
{
    int a = 1, b = 2, c = 3;
    NamedTable table;
    EXPECT_TRUE(table.insert("alpha", &a));
    EXPECT_TRUE(table.insert("beta", &b));
    // A second insert under an existing key fails and keeps the first value; empty and null keys
    // are refused.
    EXPECT_FALSE(table.insert("alpha", &c));
    EXPECT_FALSE(table.insert("", &c));
    EXPECT_FALSE(table.insert(nullptr, &c));
    EXPECT_EQ(table.find("alpha"), &a);
    EXPECT_EQ(table.find(nullptr), nullptr);
    ASSERT_EQ(table.count(), 2u);
    EXPECT_STREQ(table.keyAt(0), "alpha");
    EXPECT_STREQ(table.keyAt(1), "beta");
}

TEST(NamedTable, KeysAreCopies)
{
    int a = 1;
    NamedTable table;
    char key[] = "name";
    table.insert(key, &a);
    key[0] = 'g';
    EXPECT_EQ(table.find("name"), &a);
    EXPECT_EQ(table.find("game"), nullptr);
}

TEST(NamedTable, NullValueIsFilledNotDuplicated)
{
    int a = 1;
    NamedTable table;
    EXPECT_TRUE(table.insert("k", nullptr));
    EXPECT_TRUE(table.insert("k", &a));
    // A key inserted with a null value is filled in by the next insert rather than added a second
    // time.
    EXPECT_EQ(table.count(), 1u);
    EXPECT_EQ(table.find("k"), &a);
}

TEST(NamedTable, GrowsByDoublingAndKeepsEverything)
{
    std::vector<int> values(200);
    NamedTable table;
    EXPECT_EQ(table.capacity(), 32u);
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(table.insert(("key" + std::to_string(i)).c_str(), &values[i]));
    // Capacity doubles 32 to 64 to 128 to 256 as the count passes each size, so 200 keys end at
    // 256 and every key keeps its index.
    EXPECT_EQ(table.capacity(), 256u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(table.find(("key" + std::to_string(i)).c_str()), &values[i]);
        EXPECT_EQ(table.indexOf(("key" + std::to_string(i)).c_str()), i);
    }
}

TEST(NamedTable, RemoveShiftsLaterEntriesDown)
{
    int v[4] = {0, 1, 2, 3};
    NamedTable table;
    const char *keys[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) table.insert(keys[i], &v[i]);
    EXPECT_TRUE(table.remove("b"));
    // Removing a key that is already gone reports false.
    EXPECT_FALSE(table.remove("b"));
    ASSERT_EQ(table.count(), 3u);
    EXPECT_STREQ(table.keyAt(0), "a");
    EXPECT_STREQ(table.keyAt(1), "c");
    EXPECT_STREQ(table.keyAt(2), "d");
    EXPECT_EQ(table.find("d"), &v[3]);
    // A removed key can come back, at the end.
    EXPECT_TRUE(table.insert("b", &v[1]));
    EXPECT_EQ(table.indexOf("b"), 3);
}

// Records the int each value points to whenever the table calls its free callback, in call order.
static std::vector<int> gFreed;
static void recordFree(void *value) { gFreed.push_back(*(int *)value); }

TEST(NamedTable, OwningTableFreesOnRemoveClearAndDestruction)
{
    int v[3] = {10, 20, 30};
    gFreed.clear();
    {
        // Passing recordFree makes the table call it on remove, on clear, and for entries still
        // present when it is destroyed.
        NamedTable table(32, recordFree);
        table.insert("x", &v[0]);
        table.insert("y", &v[1]);
        table.remove("x");
        EXPECT_EQ(gFreed, std::vector<int>({10}));
        table.clear();
        EXPECT_EQ(gFreed, std::vector<int>({10, 20}));
        EXPECT_EQ(table.count(), 0u);
        table.insert("z", &v[2]);
    }
    EXPECT_EQ(gFreed, std::vector<int>({10, 20, 30}));
}

TEST(NamedTable, MissesAreReportedOnlyWhenAsked)
{
    openLog("named-table.log");
    NamedTable quiet, loud;
    loud.reportMissing = true;
    int a = 1;
    loud.insert("present", &a);
    EXPECT_EQ(quiet.find("silentKey"), nullptr);
    EXPECT_EQ(loud.find("loudKey"), nullptr);
    EXPECT_EQ(loud.find("present"), &a);
    // The insert looks the key up first; that lookup must not write a "Key missing" line.
    loud.insert("other", &a);  // inserting must not report its own lookup
    closeLog();
    std::string text = readFile("named-table.log");
    EXPECT_NE(text.find("[ERROR] Key missing - \"loudKey\"\n"), std::string::npos);
    EXPECT_EQ(text.find("silentKey"), std::string::npos);
    EXPECT_EQ(text.find("\"other\""), std::string::npos);
    EXPECT_EQ(text.find("\"present\""), std::string::npos);
}
