// How far a title search counts its matches, on SQLite and (CTest
// online_postgresql) on PostgreSQL alike, before and after the title index
// is tidied.
#include "OnlineFixture.h"

namespace {

const int kMeadows = 230;  // 12 pages of matches

class SearchCount : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openEmptyStore(store, "search-count.db"));
        // Every third level is not a match; the authors take turns.
        for (int i = 0, meadows = 0; meadows < kMeadows; ++i) {
            bool match = i % 3 != 2;
            std::string title = (match ? "Meadow " : "Dune ") + std::to_string(i);
            NewLevel level = {title, i % 2 ? "ann" : "bob", 1 + i % 2, title, "map " + std::to_string(i), i};
            int id = 0;
            ASSERT_EQ(addLevel(store, level, writeLevel, nullptr, &id), kAddStored);
            if (match) newestFirst.insert(newestFirst.begin(), id), ++meadows;
        }
    }
    static bool writeLevel(void *, int, std::string &bytes) { return (bytes = "L", true); }
    void TearDown() override { closeStore(store); }

    LevelStore store;
    std::vector<int> newestFirst;  // ids of the matches
};

TEST_F(SearchCount, ASearchCountsNinePagesPastThePageAskedAndThePageIsTheSame)
{
    struct Case {
        const char *title;
        int option;
        int page;
        int shownPage, pageCount;
    } cases[] = {
        {"Meadow", kListNewest, 1, 1, 10},    // 12 pages: counted to 10
        {"Meadow", kListNewest, 2, 2, 11},
        {"Meadow", kListNewest, 3, 3, 12},    // the whole count from here on
        {"Meadow", kListNewest, 12, 12, 12},
        {"Meadow", kListNewest, 99, 12, 12},  // past the last page: the last
        {"Meadow", kListNewest, 0, 1, 10},
        {"me", kListNewest, 2, 2, 11},        // short: the titles are scanned
        {"eado", kListTopRated, 1, 1, 10},    // counted apart from the page
        {"eado", kListTopRated, 5, 5, 12},
        {"Dune", kListNewest, 1, 1, 6},       // 114 matches: all counted
    };
    for (bool tidied : {false, true}) {
        if (tidied) {
            ASSERT_TRUE(tidyTitleIndex(store));
        }
        for (const Case &c : cases) {
            LevelQuery query = {0, c.title, c.option, "", c.page};
            std::vector<LevelRow> rows;
            int page = 0, pageCount = 0;
            ASSERT_TRUE(queryLevels(store, query, rows, &page, &pageCount));
            std::string name = std::string(c.title) + " page " + std::to_string(c.page) + (tidied ? ", tidied" : "");
            EXPECT_EQ(page, c.shownPage) << name;
            EXPECT_EQ(pageCount, c.pageCount) << name;
            if (c.option != kListNewest || c.title[0] != 'M') continue;
            ASSERT_EQ(rows.size(), (size_t)std::min(kLevelsPerPage, kMeadows - (page - 1) * kLevelsPerPage)) << name;
            EXPECT_EQ(rows[0].id, newestFirst[(page - 1) * kLevelsPerPage]) << name;
            EXPECT_EQ(rows.back().id, newestFirst[(page - 1) * kLevelsPerPage + rows.size() - 1]) << name;
        }
    }
}

TEST(SearchPageCap, NinePagesAheadAndNeverPastFifty)
{
    const int cases[][2] = {{-3, 10}, {0, 10}, {1, 10}, {2, 11}, {40, 49}, {41, 50}, {50, 50}, {9999, 50}};
    for (const auto &c : cases) EXPECT_EQ(searchPageCap(c[0]), c[1]) << "page " << c[0];
}

}  // namespace
