// The level server's cache of list answers: what it hands out is byte for
// byte what the store gives without it, and an upload or a vote shows in the
// very next list answer, on this server and on another one sharing the
// database.
#include <functional>
#include <memory>

#include "AnswerCache.h"
#include "OnlineFixture.h"
#include "util/ByteStream.h"

namespace {

TEST(AnswerCacheSlots, KeepsTheNewestGenerationAndGivesUpTheLeastRecentlyUsed)
{
    // Keys reuse generations: a find succeeds only for the generation the entry was kept with, and
    // keeping an older generation over a newer one is ignored.
    AnswerCache cache(kCacheWays);  // one set: every key competes for the same slots
    std::string got;
    cache.keep("a", 1, "a1");
    EXPECT_TRUE(cache.find("a", 1, got));
    EXPECT_EQ(got, "a1");
    EXPECT_FALSE(cache.find("a", 2, got)) << "an answer of an older generation";
    cache.keep("a", 3, "a3");
    cache.keep("a", 2, "a2");
    EXPECT_FALSE(cache.find("a", 2, got)) << "a late answer of an older generation replaced a newer one";
    EXPECT_TRUE(cache.find("a", 3, got));
    EXPECT_EQ(got, "a3");

    // The eviction steps assume the set's slots hold a, b, c and d, and that keeping e needs one
    // of them back.
    for (const char *key : {"b", "c", "d"}) cache.keep(key, 3, key);
    for (const char *key : {"a", "b"}) ASSERT_TRUE(cache.find(key, 3, got));  // "c" is now the least recently used
    cache.keep("e", 3, "e");
    EXPECT_FALSE(cache.find("c", 3, got));
    for (const char *key : {"a", "b", "d", "e"}) EXPECT_TRUE(cache.find(key, 3, got)) << key;
    // Eight finds succeeded: one for a1, one for a3, two for a and b, and four in the last loop;
    // the three misses do not count.
    EXPECT_EQ(cache.hits(), 8);

    // With no slots, keep stores nothing and every find misses.
    AnswerCache off(0);
    off.keep("a", 1, "a1");
    EXPECT_FALSE(off.find("a", 1, got));
}

TEST(AnswerCacheSlots, KeysTellEveryFieldOfTheQueryApart)
{
    // Each query in others differs from base in one field. The first moves a character from one
    // text field to the next, so a key that merely joined the texts would make the two clash.
    LevelQuery base = {0, "ab", kListByAuthor, "c", 1};
    LevelQuery others[] = {
        {0, "a", kListByAuthor, "bc", 1}, {0, "ab", kListNewest, "c", 1},  {0, "ab", kListByAuthor, "c", 2},
        {7, "ab", kListByAuthor, "c", 1}, {0, "ab", kListByAuthor, "", 1}, {0, "ab", kListTopRated, "c", 1},
    };
    for (const LevelQuery &other : others) EXPECT_NE(listAnswerKey(base), listAnswerKey(other)) << other.title;
}

// LVL_ID is added only when levelId is non-empty, so most forms lack the field entirely rather
// than sending it empty.
httplib::Params listForm(const char *title, const char *option, const char *page, const char *byWhom = "",
                         const char *levelId = "")
{
    httplib::Params form = {{"TITLE", title}, {"OPTION", option}, {"page", page}, {"BY_WHOM", byWhom}};
    if (*levelId) form.emplace("LVL_ID", levelId);
    return form;
}

struct ListCase {
    const char *name;
    httplib::Params form;
};

// Every kind of list, its edges and the odd requests.
const ListCase kLists[] = {
    {"newest", listForm("", "1", "1")},
    {"newest, second page", listForm("", "1", "2")},
    {"past the last page", listForm("", "1", "99")},
    {"page not a number", listForm("", "1", "x")},
    {"option out of range", listForm("", "9", "1")},
    {"top rated", listForm("", "2", "1")},
    {"top rated, second page", listForm("", "2", "2")},
    {"title search", listForm("Lake", "1", "1")},
    {"short title search", listForm("La", "1", "1")},
    {"search without matches", listForm("Zzz", "1", "1")},
    {"by author", listForm("", "3", "1", "ann")},
    {"by an unknown author", listForm("", "3", "1", "nobody")},
    {"search by author", listForm("Hill", "3", "1", "bob")},
    {"one level", listForm("", "1", "1", "", "10003")},
    {"an unknown level", listForm("", "1", "1", "", "99999")},
};

// server is the cached node under test; plain_ shares its data directory and database with no
// cache, and so gives the reference answers; other_ is a second cached node whose cache never sees
// the first node's changes directly.
class ListCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter gives each test its own data directory, so levels and accounts from an
        // earlier test never show up in a later one.
        static int run = 0;
        tileset_ = makeFixtureTileSet();
        dataDir_ = "server-cache-" + std::to_string(++run);
        ServerConfig config;
        config.cheapHashes = true;
        ASSERT_TRUE(server.start(dataDir_, config));
        // The same database through a server without the cache, and through
        // a second node with one.
        plain_ = openNode(0);
        // other_ gets the default cache size, the same as a freshly configured server.
        other_ = openNode(ServerConfig().answerCacheEntries);
        ASSERT_TRUE(plain_ && other_);
    }
    // Both nodes are destroyed before the server they share a database with stops; the tile set is
    // unset as current before it is deleted.
    void TearDown() override
    {
        destroyLevelServer(plain_);
        destroyLevelServer(other_);
        server.stop();
        setCurrentTileSet(nullptr);
        delete tileset_;
    }
    LevelServer *openNode(int cacheEntries)
    {
        ServerConfig config;
        config.dataDir = dataDir_;
        // Without a test database the path is left empty.
        config.dbPath = testDatabase() ? testDatabase() : "";
        config.tilesetPath = "tileset.xml";
        config.answerCacheEntries = cacheEntries;
        return createLevelServer(config);
    }
    // Calls the request handler directly with params already filled in, skipping HTTP and the
    // server's own form reading, so only the list logic and its cache are exercised.
    static std::string list(LevelServer *node, const httplib::Params &form)
    {
        httplib::Request request;
        request.method = "POST";
        request.path = "/quillo/test_getlevels.php";
        request.params = form;
        httplib::Response response;
        serveLevelRequest(node, request, response);
        return response.body;
    }
    std::string post(const char *path, const httplib::MultipartFormDataItems &form, const std::string &session = "")
    {
        httplib::Client client(server.address());
        auto result = client.Post(path, {{"Cookie", session}}, form);
        // A failed connection gives "no answer", which never starts with '0' and so never passes
        // for success.
        return result ? result->body : "no answer";
    }
    // Logs in (creating the account); the session cookie.
    std::string login(const std::string &name)
    {
        httplib::Client client(server.address());
        httplib::MultipartFormDataItems form = {{"user_name", name, "", ""}, {"user_password", "pw", "", ""}};
        auto result = client.Post("/quillo/test_login.php", form);
        // Success is an answer starting with '0'; anything else yields an empty cookie. The cookie
        // kept is Set-Cookie up to its first ';', so "s=1; Path=/" becomes "s=1".
        if (!result || result->body.empty() || result->body[0] != '0') return std::string();
        std::string set = result->get_header_value("Set-Cookie");
        return set.substr(0, set.find(';'));
    }
    // Uploads a playable level with one wall cell at `variant`; its id or 0.
    int upload(const std::string &session, const std::string &title, int variant)
    {
        Level level(0);
        level.title = title;
        level.beaten = 1;
        // The wall's position follows variant: column 1 + variant % 40, row 1 + variant / 40.
        // Variant 77, for example, puts it at column 38, row 2, so different variants below 1560
        // give different maps.
        level.map->setCell(1 + variant % 40, 1 + variant / 40, 2);
        level.map->setCell(0, 49, kFixtureStart);
        level.map->setCell(49, 49, kFixtureFinish);
        ByteStream *stream = createStream(1 << 20);
        EXPECT_TRUE(level.writeLevel(stream));
        std::string bytes((const char *)stream->data, stream->size);
        freeStream(stream);
        std::string answer = post("/quillo/test_lvlupload.php",
                                  {{"Smola", "kv gdi ktv.", "", ""}, {"LEVEL", bytes, "up.qlv", ""}}, session);
        // A successful answer is '0' followed by the new id.
        return answer[0] == '0' ? atoi(answer.c_str() + 1) : 0;
    }
    std::string vote(const std::string &session, int id, const char *value)
    {
        return post("/quillo/test_vote.php",
                    {{"action", "vote", "", ""}, {"id", std::to_string(id), "", ""}, {"submit", value, "", ""}},
                    session);
    }
    // Two pages of levels by two authors, some voted on.
    void fill()
    {
        ann_ = login("ann");
        bob_ = login("bob");
        ASSERT_FALSE(ann_.empty() || bob_.empty());
        const char *titles[] = {"Lake", "Hill", "Lakeside Hill", "Dune"};
        // Levels with i divisible by 3 are bob's (9 of them) and the rest are ann's (17). Every
        // fifth level (6 in all) gets a vote from the other author, "-" for odd i: level 5 is
        // ann's, and bob votes it down.
        for (int i = 0; i < 26; ++i) {
            const std::string &who = i % 3 ? ann_ : bob_;
            int id = upload(who, titles[i % 4] + std::string(" ") + std::to_string(i), i);
            ASSERT_NE(id, 0) << "upload " << i;
            if (i % 5 == 0) {
                EXPECT_EQ(vote(i % 3 ? bob_ : ann_, id, i % 2 ? "-" : "+"), "0");
            }
        }
    }

    ServerRunner server;
    LevelServer *plain_ = nullptr;
    LevelServer *other_ = nullptr;
    std::string dataDir_, ann_, bob_;
    RTileSet *tileset_ = nullptr;
};

TEST_F(ListCache, CachedAnswersAreTheBytesOfTheStore)
{
    fill();
    AnswerCache &answers = levelServerAnswers(server.get());
    for (const ListCase &c : kLists) {
        std::string stored = list(plain_, c.form);
        // A list must succeed on the plain node, so an error answer repeated by both nodes cannot
        // pass the comparison.
        ASSERT_EQ(stored[0], '0') << c.name;
        EXPECT_EQ(list(server.get(), c.form), stored) << c.name << ", first answer";
        // Hits are read after the first answer, so only the repeat is checked for coming from the
        // cache.
        long hits = answers.hits();
        EXPECT_EQ(list(server.get(), c.form), stored) << c.name << ", from the cache";
        EXPECT_EQ(answers.hits(), hits + 1) << c.name << " was not answered from the cache";
    }
    // The cache-less node never records a hit.
    EXPECT_EQ(levelServerAnswers(plain_).hits(), 0);
}

// Over HTTP the server reads the list's form itself; its answers are those
// of the form the HTTP library read, sent either way the protocol allows.
TEST_F(ListCache, FormsSentOverHttpGetTheAnswersOfTheFieldsTheyCarry)
{
    fill();
    httplib::Client client(server.address());
    for (const ListCase &c : kLists) {
        std::string stored = list(plain_, c.form);
        httplib::MultipartFormDataItems multipart;
        // Every field becomes a multipart item with an empty filename and content type; the second
        // Post sends the same Params url-encoded.
        for (const auto &field : c.form) multipart.push_back({field.first, field.second, "", ""});
        auto sent = client.Post("/quillo/test_getlevels.php", multipart);
        ASSERT_TRUE(sent) << c.name;
        EXPECT_EQ(sent->body, stored) << c.name << ", multipart";
        sent = client.Post("/quillo/test_getlevels.php", c.form);
        ASSERT_TRUE(sent) << c.name;
        EXPECT_EQ(sent->body, stored) << c.name << ", url-encoded";
    }
}

TEST_F(ListCache, UploadsAndVotesShowInTheNextAnswerOnEveryNode)
{
    fill();
    int newId = 0;
    struct Change {
        const char *name;
        std::function<void()> make;
    } changes[] = {
        {"upload", [&] { ASSERT_NE(newId = upload(bob_, "Lake Late", 77), 0); }},
        {"vote up", [&] { ASSERT_EQ(vote(ann_, newId, "+"), "0"); }},
        {"vote down", [&] { ASSERT_EQ(vote(login("cid"), newId, "-"), "0"); }},
    };
    for (const Change &change : changes) {
        std::vector<std::string> before;
        for (const ListCase &c : kLists) {
            // Asking each list on both cached nodes fills their caches before the change, so a
            // stale entry would be served afterward; other_'s answer is only needed for its
            // caching.
            before.push_back(list(server.get(), c.form));
            list(other_, c.form);
        }
        change.make();
        int changed = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            std::string stored = list(plain_, kLists[i].form);
            // Counts the lists the change altered in the store, so the test proves it could catch
            // a stale cache and not just equal answers that never changed.
            changed += stored != before[i];
            EXPECT_EQ(list(server.get(), kLists[i].form), stored) << change.name << ": " << kLists[i].name;
            EXPECT_EQ(list(other_, kLists[i].form), stored) << change.name << ", other node: " << kLists[i].name;
        }
        EXPECT_GT(changed, 0) << change.name << " changed no list";
    }
}

}  // namespace
