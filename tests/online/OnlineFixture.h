// Shared set-up of the online tests: the real level server running in this
// process on a free port with a fresh database, states that record the
// events the network manager posts, and small level files to upload.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <httplib.h>
#include <libpq-fe.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LevelServer.h"
#include "LevelStore.h"
#include "StateNames.h"
#include "TestUtil.h"
#include "app/StateManager.h"
#include "core/LevelFixture.h"
#include "level/Level.h"
#include "online/NetMan.h"
#include "play/PlaySim.h"
#include "play/ReplayFile.h"
#include "play/RunCheck.h"
#include "util/ByteStream.h"

// A state that keeps every event it receives.
class RecorderState : public GameState {
public:
    explicit RecorderState(const char *stateName) : name_(stateName) {}
    const char *name() const override { return name_.c_str(); }
    void onEvent(const GSEvent &event, bool, int) override { events.push_back(event); }
    std::vector<int> ids() const
    {
        std::vector<int> out;
        for (const GSEvent &e : events) out.push_back(e.id);
        return out;
    }
    std::vector<GSEvent> events;

private:
    std::string name_;
};

// The PostgreSQL database the server tests run against (scripts/with-postgresql
// sets it), or null for a fresh SQLite file per server.
inline const char *testDatabase()
{
    const char *address = getenv("QUILLO_TEST_DB");
    return address && *address ? address : nullptr;
}

// Empties the PostgreSQL test database; the server creates its tables anew.
inline bool emptyTestDatabase(const char *address)
{
    PGconn *db = PQconnectdb(address);
    PGresult *result = PQexec(db, "SET client_min_messages = warning;"
                                  "DROP SCHEMA public CASCADE; CREATE SCHEMA public;");
    bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    PQfinish(db);
    return ok;
}

// A store of its own for a test: the emptied PostgreSQL test database, or a
// fresh SQLite file of the given name.
inline bool openEmptyStore(LevelStore &store, const char *sqliteFile)
{
    if (testDatabase()) return emptyTestDatabase(testDatabase()) && openStore(store, testDatabase());
    for (const char *tail : {"", "-wal", "-shm"}) remove((std::string(sqliteFile) + tail).c_str());
    return openStore(store, sqliteFile);
}

// The level server on a thread of this process.
class ServerRunner {
public:
    // `emptied`: a PostgreSQL store is emptied first (a second server on
    // the same store passes false).
    bool start(const std::string &dataDir, ServerConfig config = ServerConfig(), bool emptied = true)
    {
        writeFile("tileset.xml", fixtureDescriptor());
        config.port = 0;
        config.dataDir = dataDir;
        if (testDatabase()) {
            if (emptied && !emptyTestDatabase(testDatabase())) return false;
            config.dbPath = testDatabase();
        }
        config.tilesetPath = "tileset.xml";
        server_ = createLevelServer(config);
        if (!server_) return false;
        port_ = bindLevelServer(server_);
        if (port_ <= 0) return false;
        thread_ = std::thread([this] { runLevelServer(server_); });
        return true;
    }
    void stop()
    {
        if (!server_) return;
        stopLevelServer(server_);
        if (thread_.joinable()) thread_.join();
        destroyLevelServer(server_);
        server_ = nullptr;
    }
    ~ServerRunner() { stop(); }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    LevelServer *get() const { return server_; }

private:
    LevelServer *server_ = nullptr;
    int port_ = 0;
    std::thread thread_;
};

// Tile ids of the fixture tileset's start and finish.
const int kFixtureStart = 4;
const int kFixtureFinish = 1;

const int kFixtureStar = 13;  // the 13th tile

// A level the ball rolls through with right held: a floor with the start at
// its left end, a star on the way and the finish after it. `starUp` lifts
// the star out of reach; `variant` changes a far cell so maps differ.
inline std::string rollLevelFile(int variant, bool starUp = false, int beaten = 0)
{
    Level level(0);
    level.title = "Roll " + std::to_string(variant);
    level.author = "ann";
    level.beaten = beaten;
    for (int x = 0; x < 24; ++x) level.map->setCell(x, 10, 2);
    level.map->setCell(2, 9, kFixtureStart);
    level.map->setCell(7, starUp ? 4 : 9, kFixtureStar);
    level.map->setCell(12, 9, kFixtureFinish);
    level.map->setCell(40 + variant % 8, 40 + variant / 8, 2);
    ByteStream *stream = createStream(1 << 20);
    EXPECT_TRUE(level.writeLevel(stream));
    std::string bytes((const char *)stream->data, stream->size);
    freeStream(stream);
    return bytes;
}

inline std::string replayBytes(const Replay &replay)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(encodeReplay(replay, bytes));
    return std::string(bytes.begin(), bytes.end());
}

// A replay file for the level file `levelBytes`: `idle` frames of nothing,
// then right held to the end of `frames`.
inline std::string rollRun(const std::string &levelBytes, int idle, int frames = 1200)
{
    Level level(0);
    ByteStream *stream = wrapStream(levelBytes.data(), (uint32_t)levelBytes.size());
    EXPECT_TRUE(stream && level.readLevel(stream));
    freeStream(stream);
    Replay replay;
    replay.levelChecksum = playedLevelChecksum(level);
    replay.logicVersion = kLogicVersion;
    replay.frameRate = kLogicFrameRate;
    PlayInput still = {}, right = {};
    right.held = kHeldRight;
    replay.frames.assign(frames, right);
    for (int i = 0; i < idle && i < frames; ++i) replay.frames[i] = still;
    return replayBytes(replay);
}

// A hand-made server whose answers the test chooses (for broken answers).
class FakeServer {
public:
    httplib::Server http;
    bool start()
    {
        port_ = http.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return false;
        thread_ = std::thread([this] { http.listen_after_bind(); });
        return true;
    }
    ~FakeServer()
    {
        http.stop();
        if (thread_.joinable()) thread_.join();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int port_ = 0;
    std::thread thread_;
};

// Headless state manager, the recorder states, a clean network manager and
// a fresh server for every test.
class OnlineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int run = 0;
        tileset_ = makeFixtureTileSet();
        initStateManager();
        setTransitionsEnabled(false);
        for (RecorderState *s : {&requester, &login, &browser}) registerState(s);
        switchTo(&requester, kSlideNone);
        resetNetMan();
        remove("cookie.txt");
        remove("temp.qlv");
        ASSERT_TRUE(server.start("server-" + std::to_string(++run)));
        setServerAddress(server.address().c_str());
    }
    void TearDown() override
    {
        resetNetMan();
        server.stop();
        shutdownStateManager();
        setCurrentTileSet(nullptr);
        delete tileset_;
    }

    // Waits for the running request and delivers what it posted.
    void finish()
    {
        joinNetWorker();
        deliverEvents();
    }
    void clearEvents()
    {
        for (RecorderState *s : {&requester, &login, &browser}) s->events.clear();
    }
    bool logIn(const char *user, const char *password)
    {
        setCredentials(user, password);
        if (do_login() != 0) return false;
        finish();
        return isLoggedIn();
    }
    // A level file with one distinguishing cell; `beaten` as the editor sets it.
    std::string makeLevel(const char *title, int variant, int beaten = 1)
    {
        Level level(0);
        level.title = title;
        level.beaten = beaten;
        level.map->setCell(1 + variant % 40, 1 + variant / 40, 2);
        level.map->setCell(0, 49, kFixtureStart);
        level.map->setCell(49, 49, kFixtureFinish);
        std::string path = std::string("level-") + std::to_string(variant) + ".qlv";
        EXPECT_TRUE(level.saveLevel(path.c_str()));
        return path;
    }
    // Uploads and returns the event the requester got (id, code).
    GSEvent upload(const std::string &path)
    {
        clearEvents();
        EXPECT_EQ(do_sendlevel(path.c_str()), 0);
        finish();
        return requester.events.empty() ? GSEvent{} : requester.events.back();
    }
    int uploadedId()
    {
        std::string answer;
        getData(answer);
        return atoi(answer.c_str() + 1);
    }

    RecorderState requester{"requester"};
    RecorderState login{kStateLogin};
    RecorderState browser{kStateOnlineBrowser};
    ServerRunner server;
    RTileSet *tileset_ = nullptr;
};
