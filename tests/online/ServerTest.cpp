// The level server as a hostile or careless client meets it: bodies too
// large however sent, slow and greedy connections, password guessing,
// stolen or piled-up sessions, copied levels, and the answers it gives.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include <sodium.h>
#include <sqlite3.h>

#include "OnlineFixture.h"
#include "online/LevelList.h"
#include "util/ByteStream.h"

namespace {

// Each test starts its own server through start() and talks to it over HTTP; the helpers return
// the answer body, or "no answer" when the request itself failed, and login() leaves the session
// cookie in `cookie` for later upload() calls.
class Server : public ::testing::Test {
protected:
    void SetUp() override { tileset_ = makeFixtureTileSet(); }
    void TearDown() override
    {
        // The server is stopped before the tile set is cleared and deleted. The current tile set
        // is then set to null, so nothing is left pointing at the freed tiles.
        server.stop();
        setCurrentTileSet(nullptr);
        delete tileset_;
    }
    void start(ServerConfig config = ServerConfig())
    {
        // The static counter gives each start() in one test run a data directory of its own,
        // "server-raw-1", "server-raw-2" and so on, so one test's accounts and levels never carry
        // into the next.
        static int run = 0;
        dataDir = "server-raw-" + std::to_string(++run);
        config.trustedProxy = "127.0.0.1";
        ASSERT_TRUE(server.start(dataDir, config));
    }
    httplib::Client client() { return httplib::Client(server.address()); }

    // Logs in from `address` (through the trusted proxy header); the answer,
    // and the session cookie in `cookie`.
    std::string login(const std::string &name, const std::string &password, const std::string &address = "10.0.0.1")
    {
        httplib::Client c = client();
        httplib::MultipartFormDataItems form = {{"user_name", name, "", ""}, {"user_password", password, "", ""}};
        // The answer's first character carries the outcome: '0' on success, "1" for a wrong
        // password and "3" while the address must wait. An unknown name gets a new account, as the
        // tests that log in as "new" show.
        auto result = c.Post("/quillo/test_login.php", {{"X-Real-IP", address}}, form);
        if (!result) return "no answer";
        std::string set = result->get_header_value("Set-Cookie");
        // Only the name=value pair is kept: "qsession=abc; HttpOnly" becomes "qsession=abc". With
        // no Set-Cookie header, `set` is empty and so is the cookie, so an earlier session is not
        // reused by mistake.
        cookie = set.substr(0, set.find(';'));
        return result->body;
    }
    std::string upload(const std::string &bytes, const std::string &session)
    {
        httplib::Client c = client();
        httplib::MultipartFormDataItems form = {{"Smola", "kv gdi ktv.", "", ""},
                                                {"LEVEL", bytes, "upload.tmp", "application/octet-stream"}};
        // An upload answers '0' followed by the new level's id, or "1" followed by a letter naming
        // the refusal.
        auto result = c.Post("/quillo/test_lvlupload.php", {{"Cookie", session}}, form);
        return result ? result->body : "no answer";
    }
    std::string post(const char *path, const httplib::Params &params, const std::string &session = "")
    {
        httplib::Client c = client();
        auto result = c.Post(path, {{"Cookie", session}}, params);
        return result ? result->body : "no answer";
    }
    std::string download(int id)
    {
        httplib::Client c = client();
        auto result = c.Post("/quillo/test_dl.php", httplib::Params{{"id", std::to_string(id)}});
        // Any failure or non-200 status gives an empty string, so comparing it with real level
        // bytes fails.
        return result && result->status == 200 ? result->body : std::string();
    }
    LevelListPage list(const std::string &title, int option = kListNewest)
    {
        std::string body =
            post("/quillo/test_getlevels.php", {{"TITLE", title}, {"page", "1"}, {"OPTION", std::to_string(option)}});
        // The page is zeroed first, so a body that readLevelList cannot read shows as a count of
        // 0.
        LevelListPage page = {};
        readLevelList(body, &page);
        return page;
    }

    // A playable level file: start, finish and one wall cell at `variant`.
    static std::string levelFile(const std::string &title, int variant, int beaten = 1, int width = 50, int height = 50,
                                 const std::string &description = "")
    {
        Level level(0);
        // The map made by Level(0) is deleted before it is replaced with one of the size asked
        // for.
        delete level.map;
        level.map = new TileMap(width, height, currentTileSet());
        level.title = title;
        level.description = description;
        level.author = "ann";
        level.beaten = beaten;
        // The wall goes at column 1 + variant % 40 and row 1 + variant / 40: variant 5 gives (6,
        // 1) and variant 45 gives (6, 2). The same variant under another title therefore gives the
        // same map, which the copy checks rely on.
        level.map->setCell(1 + variant % 40, 1 + variant / 40, 2);
        // The start sits in the bottom-left corner and the finish in the bottom-right, so the file
        // passes the server's start-and-finish check.
        level.map->setCell(0, height - 1, kFixtureStart);
        level.map->setCell(width - 1, height - 1, kFixtureFinish);
        ByteStream *stream = createStream(1 << 20);
        EXPECT_TRUE(level.writeLevel(stream));
        // The bytes are copied out before freeStream releases the buffer.
        std::string bytes((const char *)stream->data, stream->size);
        freeStream(stream);
        return bytes;
    }

    ServerRunner server;
    std::string dataDir;
    std::string cookie;
    RTileSet *tileset_ = nullptr;
};

// A raw connection for what no well-behaved client does.
struct RawConnection {
    // This stays -1 when connect fails, and each test checks it before using the socket.
    int fd = -1;
    explicit RawConnection(const std::string &address)
    {
        // The port is the number after the last ':' of the server address. The host part is not
        // read, since the socket always goes to the loopback address.
        int port = atoi(address.c_str() + address.rfind(':') + 1);
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons((uint16_t)port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, (sockaddr *)&to, sizeof to) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~RawConnection()
    {
        if (fd >= 0) close(fd);
    }
    // True when the server closed the connection within `ms`.
    bool closedWithin(int ms)
    {
        pollfd p = {fd, POLLIN, 0};
        // A timeout or poll error counts as still open. If the socket turns readable, a recv of 0
        // (an orderly close) or an error counts as closed, while bytes that arrive are thrown away
        // and count as open.
        if (poll(&p, 1, ms) <= 0) return false;
        char scrap[256];
        return recv(fd, scrap, sizeof scrap, 0) <= 0;
    }
};

// The headers give no Content-Length, so the server can learn the body's size only by reading
// chunks.
const char *const kChunkedHead = "POST /quillo/test_lvlupload.php HTTP/1.1\r\nHost: x\r\n"
                                 "Transfer-Encoding: chunked\r\n"
                                 "Content-Type: multipart/form-data; boundary=b\r\n\r\n";

TEST_F(Server, EveryOversizedBodyIsRefusedWithTheTooLargeCodeAndTheLargestLevelIsKept)
{
    start();
    // Logging in first gives the later upload() calls a session, so they are refused for size
    // rather than for a missing login.
    ASSERT_EQ(login("ana", "secret")[0], '0');
    // A chunked body is cut at the limit instead of being read whole.
    RawConnection raw(server.address());
    ASSERT_GE(raw.fd, 0);
    std::string chunk(64 * 1024, 'z');
    char size[32];
    // The chunk size line is hexadecimal: 64 * 1024 = 65536 gives "10000\r\n".
    snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    // A chunked body that never ends: the answer comes once the limit is passed.
    std::string request = kChunkedHead;
    // At least four times kMaxRequestBytes of chunks are queued, with no closing zero-size chunk,
    // so the body has no end the server could wait for.
    for (size_t sent = 0; sent < 4 * kMaxRequestBytes; sent += chunk.size()) request += size + chunk + "\r\n";
    // MSG_NOSIGNAL makes a connection the server has already closed return an error instead of
    // raising SIGPIPE in the test process.
    ASSERT_EQ(send(raw.fd, request.data(), request.size(), MSG_NOSIGNAL), (ssize_t)request.size());
    std::string answer;
    char buffer[4096];
    pollfd wait = {raw.fd, POLLIN, 0};
    ssize_t n = 0;
    // The loop reads until the server closes or stays silent for three seconds.
    while (poll(&wait, 1, 3000) > 0 && (n = recv(raw.fd, buffer, sizeof buffer, 0)) > 0)
        answer.append(buffer, (size_t)n);
    // Seventeen bytes is the 15-byte status line plus the two-byte "1s" at the end. The protocol
    // reports "too large" as a 200 answer with that body.
    ASSERT_GE(answer.size(), 17u) << "no answer to an endless chunked body";
    EXPECT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_EQ(answer.substr(answer.size() - 2), "1s");

    std::string tooLarge(kMaxLevelUpload + 1, 'x');
    EXPECT_EQ(upload(tooLarge, cookie), "1s") << "file past the level limit";
    // A file of kMaxRequestBytes plus the multipart framing puts the whole request past the
    // request limit.
    EXPECT_EQ(upload(std::string(kMaxRequestBytes, 'x'), cookie), "1s") << "Content-Length past the request limit";

    // A file of exactly kMaxLevelUpload bytes passes the size limit and is
    // judged by the level check: a map this large does not fit the 50 x 50
    // play map, so it is refused as a level, not as too large.
    std::string description(20, 'd');
    std::string largest = levelFile("Big", 0, 1, 64, 4093, description);
    // The first build measures the file with the 3-byte title "Big". If that file is S bytes, the
    // new title is kMaxLevelUpload - S + 3 bytes long and replaces those 3 bytes, so the new size
    // is exactly kMaxLevelUpload, provided the file grows one byte per title byte.
    largest = levelFile(std::string(kMaxLevelUpload - largest.size() + 3, 'T'), 0, 1, 64, 4093, description);
    ASSERT_EQ(largest.size(), (size_t)kMaxLevelUpload);
    // "1p" is the answer for a file refused as a level.
    EXPECT_EQ(upload(largest, cookie), "1p");
}

TEST_F(Server, SlowAndGreedyClientsAreCutOffWhileOthersAreServed)
{
    ServerConfig config;
    config.limits.requestSeconds = 1;
    // With a one-second request limit and three connections per address, the checks below can
    // finish in a few seconds.
    config.limits.perAddress = 3;
    start(config);
    auto started = std::chrono::steady_clock::now();
    // One header byte now and then: the whole request must arrive in a second.
    RawConnection slow(server.address());
    bool cut = false;
    for (int i = 0; i < 10 && !cut; ++i) {
        send(slow.fd, "P", 1, MSG_NOSIGNAL);
        cut = slow.closedWithin(300);
    }
    EXPECT_TRUE(cut) << "a trickling request is closed";
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));

    // Raw connections carry no proxy header, so the server counts them under the loopback address
    // itself.
    auto open = [&] { return levelServerConnections(server.get(), "127.0.0.1"); };
    // The test waits up to five seconds for the slow connection to drop out of the count, so it
    // does not take one of the three places.
    for (int i = 0; i < 500 && open() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 3; ++i) idle.emplace_back(new RawConnection(server.address()));
    // Connections are admitted on the worker threads: the three are counted
    // before the fourth arrives.
    for (int i = 0; i < 500 && open() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(open(), 3);
    RawConnection extra(server.address());
    std::string told;
    char buffer[256];
    pollfd wait = {extra.fd, POLLIN, 0};
    ssize_t n = 0;
    // The fourth connection gets 900 ms to be told off and closed.
    while (poll(&wait, 1, 900) > 0 && (n = recv(extra.fd, buffer, sizeof buffer, 0)) > 0)
        told.append(buffer, (size_t)n);
    EXPECT_EQ(told.substr(0, 12), "HTTP/1.1 503") << "a fourth connection from the same address is told so";
    // n == 0 means the server closed the connection in an orderly way after its 503 answer.
    EXPECT_EQ(n, 0) << "and closed at once";
    // A timeout of 0 polls without waiting: each of the three admitted connections is still open.
    for (auto &connection : idle) EXPECT_FALSE(connection->closedWithin(0));
    // Clearing the vector runs the destructors, which close all three sockets and free the
    // address's places.
    idle.clear();
    // No level was uploaded, so 0 is the right count. The point is that a request is answered at
    // all.
    EXPECT_EQ(list("").count, 0) << "the server answers again once they are gone";
}

TEST_F(Server, PasswordGuessingLocksOnlyTheGuessingAddressWithGrowingWaits)
{
    start();
    ASSERT_EQ(login("owner", "right")[0], '0');
    // `free` counts the failures allowed before any wait: if lockSeconds(1..4) are 0 and
    // lockSeconds(5) is not, free is 4.
    int free = 0;
    while (lockSeconds(free + 1) == 0) ++free;
    for (int i = 0; i < free; ++i) EXPECT_EQ(login("owner", "guess", "10.6.6.6"), "1");
    // The failure that brings the count to free + 1 is answered "3" at once.
    EXPECT_EQ(login("owner", "guess", "10.6.6.6"), "3");
    EXPECT_EQ(login("owner", "right", "10.6.6.6"), "3") << "the guessing address waits";
    EXPECT_EQ(login("owner", "right", "10.0.0.1")[0], '0') << "the owner elsewhere is not locked out";

    int64_t last = 0;
    for (int failures = free + 1; failures < free + 12; ++failures) {
        EXPECT_GE(lockSeconds(failures), last) << failures;
        last = lockSeconds(failures);
    }
    EXPECT_GT(lockSeconds(free + 3), lockSeconds(free + 1)) << "waits grow";
    EXPECT_LE(last, 3600) << "and stay bounded";
}

// New accounts get the configured Argon2id cost; a hash stored at another
// cost (the one older servers used) still opens its account, and is made
// anew at the configured cost by that login.
TEST_F(Server, NewHashesHaveTheConfiguredCostAndOlderOnesAreMadeAnewAtLogin)
{
    ServerConfig config;
    config.hashMemoryKiB = 8 * 1024;
    config.hashPasses = 3;
    start(config);
    // The encoded hash string begins with its parameters, so find() returning 0 shows the
    // configured memory and passes.
    const char *configured = "$argon2id$v=19$m=8192,t=3,p=1$";
    ASSERT_EQ(login("new", "pw")[0], '0');
    LevelStore &store = levelServerStore(server.get());
    EXPECT_EQ(findUser(store, "new").hash.find(configured), 0u) << findUser(store, "new").hash;

    // libsodium's interactive limits hash "old pw" (6 bytes) at a cost other than the configured
    // one, standing in for an older account.
    char older[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str(older, "old pw", 6, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    ASSERT_NE(createUser(store, "old", older), 0);
    // A wrong password must leave the stored hash alone, so only a login that proves the password
    // rewrites it.
    EXPECT_EQ(login("old", "pw"), "1");
    EXPECT_EQ(findUser(store, "old").hash, older) << "a wrong password changes nothing";
    EXPECT_EQ(login("old", "old pw")[0], '0');
    EXPECT_EQ(findUser(store, "old").hash.find(configured), 0u) << findUser(store, "old").hash;
    EXPECT_EQ(login("old", "old pw")[0], '0') << "the new hash opens it";
    EXPECT_EQ(login("old", "pw"), "1");
}

TEST_F(Server, AccountsAndLoginsAreRateLimitedPerAddress)
{
    ServerConfig config;
    config.accountBurst = 2;
    config.accountsPerHour = 1;
    config.loginBurst = 4;
    config.loginsPerHour = 1;
    start(config);
    EXPECT_EQ(login("new1", "pw", "10.1.1.1")[0], '0');
    EXPECT_EQ(login("new2", "pw", "10.1.1.1")[0], '0');
    EXPECT_EQ(login("new3", "pw", "10.1.1.1"), "3") << "a third account from one address waits";
    EXPECT_EQ(login("new3", "pw", "10.2.2.2")[0], '0') << "another address may";
    EXPECT_EQ(login("new1", "pw", "10.1.1.1")[0], '0');
    EXPECT_EQ(login("new1", "pw", "10.1.1.1"), "3") << "the fifth login from one address waits";
}

TEST_F(Server, AnIPv6ClientIsLimitedAsItsWholeSlash64)
{
    ServerConfig config;
    config.loginBurst = 2;
    config.loginsPerHour = 1;
    start(config);
    EXPECT_EQ(login("ana", "pw", "2001:db8:1:2::1")[0], '0');
    // Both addresses share the prefix 2001:db8:1:2, so together they use the burst of two.
    EXPECT_EQ(login("ana", "pw", "2001:db8:1:2:ffff:1:2:3")[0], '0');
    EXPECT_EQ(login("ana", "pw", "2001:db8:1:2:abcd::9"), "3") << "a third login from the same /64 waits";
    EXPECT_EQ(login("ana", "pw", "2001:db8:1:3::1")[0], '0') << "the next /64 is another client";
}

TEST_F(Server, FailedLoginsAreForgottenADayAfterTheirLock)
{
    start();
    LevelStore &store = levelServerStore(server.get());
    int free = 0;
    while (lockSeconds(free + 1) == 0) ++free;
    // The store is called directly with explicit times, so a day can pass without waiting.
    const int64_t start = 1000000;
    int64_t until = 0;
    // The loop records free + 1 failures, the first count that locks, and keeps the lock's end in
    // `until`.
    for (int i = 0; i <= free; ++i) until = recordLoginFailure(store, "ana", "10.0.0.9", start);
    ASSERT_GT(until, start) << "locked";
    EXPECT_EQ(loginLockedUntil(store, "ana", "10.0.0.9"), until);
    // Another failure, of anyone, a day after that lock ended sweeps the record.
    recordLoginFailure(store, "bob", "10.0.0.8", until + kFailureMemorySeconds - 1);
    EXPECT_EQ(loginLockedUntil(store, "ana", "10.0.0.9"), until) << "not yet a day";
    int64_t later = until + kFailureMemorySeconds + 1;
    recordLoginFailure(store, "bob", "10.0.0.8", later);
    EXPECT_EQ(loginLockedUntil(store, "ana", "10.0.0.9"), 0);
    // After the sweep a single failure does not lock, so the returned time is the failure's own
    // time.
    EXPECT_EQ(recordLoginFailure(store, "ana", "10.0.0.9", later), later) << "its count starts over";
}

TEST_F(Server, SessionsAreStoredHashedBoundedPerPlayerAndTheDatabaseIsPrivate)
{
    start();
    ASSERT_EQ(login("ana", "secret")[0], '0');
    std::string first = cookie;
    // kMaxSessionsPerUser more logins make one session too many, so the first is dropped and
    // uploads with it answer "1u".
    for (int i = 0; i < kMaxSessionsPerUser; ++i) ASSERT_EQ(login("ana", "secret")[0], '0');
    std::string latest = cookie;
    std::string level = levelFile("Mine", 1);
    EXPECT_EQ(upload(level, first), "1u") << "the oldest session was revoked";
    EXPECT_EQ(upload(level, latest)[0], '0');

    // A run against a non-SQLite database stops here, as the remaining checks read the SQLite
    // file.
    if (testDatabase()) return;  // the rest is about the SQLite file
    // The token is the cookie's value after '='. Searching the raw database file and its
    // write-ahead log for it shows that only a derived form is stored.
    std::string token = latest.substr(latest.find('=') + 1);
    ASSERT_GE(token.size(), 32u);
    std::string db = dataDir + "/quillo.db";
    std::string stored = readFile(db) + readFile(db + "-wal");
    EXPECT_EQ(stored.find(token), std::string::npos) << "the token itself is not stored";
    struct stat info;
    ASSERT_EQ(stat(db.c_str(), &info), 0);
    // Only the owner may read or write the database file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(Server, UploadsAreCheckedAsTheGameWouldMakeThem)
{
    start();
    ASSERT_EQ(login("ana", "secret")[0], '0');
    std::string ana = cookie;
    ASSERT_EQ(login("bob", "secret")[0], '0');
    std::string bob = cookie;

    std::string original = upload(levelFile("Original", 5), ana);
    ASSERT_EQ(original[0], '0');
    // The id follows the leading '0' of the upload answer.
    std::string downloaded = download(atoi(original.c_str() + 1));
    // A fresh Level(0) with beaten set to 1 is written as it is, with no start or finish cell.
    Level noStart(0);
    noStart.beaten = 1;
    ByteStream *stream = createStream(8192);
    noStart.writeLevel(stream);
    std::string withoutStart((const char *)stream->data, stream->size);
    freeStream(stream);
    struct Case {
        const char *what;
        std::string bytes;
        std::string session;
        const char *answer;
    } cases[] = {
        {"beaten word other than 1", levelFile("Odd", 6, 7), bob, "1p"},
        {"no start or finish", withoutStart, bob, "1p"},
        {"a downloaded level under another name", downloaded, bob, "1c"},
        {"the same map retitled by another author", levelFile("Mine now", 5), bob, "1c"},
        {"the same level by its author", levelFile("Original", 5), ana, "1x"},
        {"a new map", levelFile("Fresh", 7), bob, "0"},
    };
    // Only as many characters as the expected answer are compared, since a successful upload adds
    // the new id after '0'.
    for (const Case &c : cases) EXPECT_EQ(upload(c.bytes, c.session).substr(0, strlen(c.answer)), c.answer) << c.what;
}

TEST_F(Server, RefusedAndMalformedRequestsGetTheProtocolsOwnAnswers)
{
    start();
    httplib::Client c = client();
    // The multipart body has no closing boundary, so every endpoint must fail to read it and
    // answer in its own protocol, still with status 200.
    const char *broken = "--b\r\nContent-Disposition: form-data; name=\"user_name\"\r\n\r\nana";
    struct Case {
        const char *path;
        const char *answer;
    } cases[] = {
        {"/quillo/test_login.php", "2"},
        {"/quillo/test_getlevels.php", "1"},
        {"/quillo/test_lvlupload.php", "1f"},
        {"/quillo/test_vote.php", "2"},
    };
    for (const Case &k : cases) {
        auto result = c.Post(k.path, broken, "multipart/form-data; boundary=b");
        ASSERT_TRUE(result) << k.path;
        EXPECT_EQ(result->status, 200) << k.path;
        EXPECT_EQ(result->body, k.answer) << k.path;
    }
    auto health = c.Get("/quillo/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

TEST_F(Server, ListTitlesAreCutAtALetterAndSearchFindsPartsOfTitles)
{
    start();
    ASSERT_EQ(login("ana", "secret")[0], '0');
    // The list cuts titles to 31 bytes, so the last byte kept would split é; the expected title
    // shows the whole letter dropped.
    std::string title = std::string(30, 'a') + "\xc3\xa9z";  // the 31st byte starts a two-byte letter
    ASSERT_EQ(upload(levelFile(title, 1), cookie)[0], '0');
    ASSERT_EQ(upload(levelFile("Twin Peaks", 2), cookie)[0], '0');
    ASSERT_EQ(upload(levelFile("Peak", 3), cookie)[0], '0');
    LevelListPage page = list("");
    ASSERT_EQ(page.count, 3);
    // Entry 2 is the long title, the first of the three uploaded, as the list puts newest first.
    EXPECT_EQ(std::string(page.entries[2].title), std::string(30, 'a'));
    struct Case {
        const char *search;
        int found;
    } searches[] = {{"peak", 2}, {"TWIN", 1}, {"ea", 2}, {"\xc3\xa9", 1}, {"none", 0}, {"\"", 0}};
    for (const Case &s : searches) EXPECT_EQ(list(s.search).count, s.found) << s.search;
}

TEST_F(Server, ADatabaseOfTheOlderLayoutKeepsEveryLevelThatHasItsFile)
{
    if (testDatabase()) GTEST_SKIP() << "the older layout was SQLite only";
    // The layout before level bytes moved into the database: rows here,
    // files in DATA/levels/, plain session tokens.
    std::string data = "server-old-layout";
    unlink((data + "/quillo.db").c_str());  // left by an earlier run of this test
    // mkdir fails harmlessly when a folder is left from an earlier run.
    mkdir(data.c_str(), 0755);
    mkdir((data + "/levels").c_str(), 0755);
    std::string kept = levelFile("Kept", 1);
    // The file name matches the row id 10000, while row 10001 gets no file and is expected to be
    // dropped.
    writeFile(data + "/levels/10000.qlv", kept);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((data + "/quillo.db").c_str(), &db), SQLITE_OK);
    const char *old =
        "CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, hash TEXT NOT NULL,"
        " failures INTEGER NOT NULL DEFAULT 0, locked_until INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE sessions(token TEXT PRIMARY KEY, user_id INTEGER NOT NULL, created INTEGER NOT NULL);"
        "CREATE TABLE levels(id INTEGER PRIMARY KEY, title TEXT NOT NULL, author TEXT NOT NULL,"
        " author_id INTEGER NOT NULL, digest TEXT NOT NULL, created INTEGER NOT NULL,"
        " ups INTEGER NOT NULL DEFAULT 0, downs INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE votes(level_id INTEGER NOT NULL, user_id INTEGER NOT NULL, value INTEGER NOT NULL,"
        " PRIMARY KEY(level_id, user_id));"
        "INSERT INTO users VALUES(1, 'ann', '!', 0, 0);"
        "INSERT INTO levels VALUES(10000, 'Kept', 'ann', 1, 'd1', 0, 3, 1);"
        "INSERT INTO levels VALUES(10001, 'Lost', 'ann', 1, 'd2', 0, 0, 0);"
        "INSERT INTO sessions VALUES('plain-token', 1, 0);";
    ASSERT_EQ(sqlite3_exec(db, old, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    ASSERT_TRUE(server.start(data));
    LevelListPage page = list("", kListTopRated);
    ASSERT_EQ(page.count, 1) << "the row whose file was lost is dropped";
    EXPECT_STREQ(page.entries[0].title, "Kept");
    // Three up votes and one down vote give 3 / (3 + 1) = 75.
    EXPECT_EQ(page.entries[0].rating, 75) << "its votes are kept";
    EXPECT_EQ(list("Kep").count, 1) << "and its title is searchable";
    EXPECT_EQ(download(10000), kept);
    EXPECT_EQ(upload(levelFile("New", 2), "qsession=plain-token"), "1u") << "plain tokens are no longer sessions";
    ASSERT_EQ(login("bob", "secret")[0], '0');
    // Bob's map is variant 1, the same map as the kept file, so the upload is refused as a copy.
    EXPECT_EQ(upload(levelFile("Copied", 1), cookie), "1c") << "its map is known as ann's";
}

TEST(ServerText, CutsAndLogEscapes)
{
    struct Cut {
        std::string text;
        size_t bytes;
        std::string cut;
    } cuts[] = {
        {"abc", 31, "abc"},
        {"ab\xc3\xa9", 3, "ab"},
        {"ab\xc3\xa9", 4, "ab\xc3\xa9"},
        {"a\xe2\x82\xac", 3, "a"},
        {"\xf0\x9f\x99\x82x", 4, "\xf0\x9f\x99\x82"},
    };
    for (const Cut &c : cuts) EXPECT_EQ(cutAtLetter(c.text, c.bytes), c.cut) << c.text;
    // Line breaks, carriage returns, escape characters and backslashes become \xNN, so text a
    // client sends cannot start a new log line.
    EXPECT_EQ(escapeForLog("/quillo/a\n2026-01-01 forged\r\x1b\\"), "/quillo/a\\x0a2026-01-01 forged\\x0d\\x1b\\x5c");
    // Bytes above ASCII are escaped too, one \xNN per byte.
    EXPECT_EQ(escapeForLog("\xc3\xa9"), "\\xc3\\xa9");
}

TEST(ServerText, LimitsCountAnIPv6ClientByItsSlash64)
{
    struct Case {
        const char *address;
        const char *key;
    } cases[] = {
        {"10.1.2.3", "10.1.2.3"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::ffff", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
        {"::ffff:10.1.2.3", "10.1.2.3"},
        {"not an address", "not an address"},
        {"", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(limitAddress(c.address), c.key) << c.address;
}

TEST_F(Server, ABulkImportChecksEachLevelAsAnUploadByTheAuthorItNames)
{
    start();
    mkdir("import", 0755);
    struct File {
        const char *name;
        std::string bytes;
    } files[] = {
        {"good.qlv", levelFile("Imported", 1)},
        {"copy.qlv", levelFile("Imported", 1)},
        {"unfinished.qlv", levelFile("Unfinished", 2, 0)},
        {"garbage.qlv", "ZQ"},
        {"other.txt", levelFile("Not a level file name", 3)},
    };
    for (const File &f : files) writeFile(std::string("import/") + f.name, f.bytes);
    int refused = 0;
    // One level is taken. The copy of the same map, the unfinished level (beaten 0) and the
    // garbage are the three refused, and other.txt is not counted, as its name does not end in
    // .qlv.
    EXPECT_EQ(importLevels(server.get(), "import", &refused), 1);
    EXPECT_EQ(refused, 3);
    LevelListPage page = list("");
    ASSERT_EQ(page.count, 1);
    // The author comes from the level file itself, so the import creates the account "ann".
    EXPECT_STREQ(page.entries[0].author, "ann");
    EXPECT_EQ(login("ann", "anything"), "1") << "an imported author's name opens with no password";
}

}  // namespace
