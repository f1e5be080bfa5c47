// Shared set-up of the online tests: the real level server running in this
// process on a free port with a fresh database, states that record the
// events the network manager posts, and small level files to upload.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LevelServer.h"
#include "LevelStore.h"
#include "TestUtil.h"
#include "hl/StateManager.h"
#include "level/Level.h"
#include "level/LevelFixture.h"
#include "online/NetMan.h"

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

// The level server on a thread of this process.
class ServerRunner {
public:
    bool start(const std::string &dataDir)
    {
        writeFile("tileset.xml", fixtureDescriptor());
        ServerConfig config;
        config.port = 0;
        config.dataDir = dataDir;
        config.tilesetPath = "tileset.xml";
        server_ = createLevelServer(config);
        if (!server_) return false;
        port_ = bindLevelServer(server_);
        if (port_ <= 0) return false;
        finished_ = false;
        thread_ = std::thread([this] {
            runLevelServer(server_);
            finished_ = true;
        });
        return true;
    }
    void stop()
    {
        if (!server_) return;
        // A stop that comes before the listener has started is lost: repeat
        // it until the listener has returned.
        while (thread_.joinable() && !finished_) {
            stopLevelServer(server_);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (thread_.joinable()) thread_.join();
        destroyLevelServer(server_);
        server_ = nullptr;
    }
    ~ServerRunner() { stop(); }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    LevelServer *server_ = nullptr;
    int port_ = 0;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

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
    RecorderState login{"login-state"};
    RecorderState browser{"online-browser"};
    ServerRunner server;
    RTileSet *tileset_ = nullptr;
};
