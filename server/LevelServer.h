// The level server: answers the game's five requests under /quillo/ over
// HTTP, keeps accounts, sessions, levels and votes in sqlite and the level
// files in its data folder. Uploads are checked with the game's own level
// reader before they are kept.
#pragma once

#include <string>

struct LevelServer;
namespace httplib { class Server; }
struct LevelStore;

struct ServerConfig {
    int port = 8642;
    std::string host = "127.0.0.1";
    std::string dbPath;       // empty: DATA/quillo.db
    std::string dataDir = "server-data";
    std::string tilesetPath;  // empty: DATA/tileset.xml, else the source tree's
    bool logRequests = false; // one line per answered request on stdout
};

const int kMaxLevelUpload = 256 * 1024;   // bytes of one level file

// Opens the store, the data folder and the tileset; null (and a message on
// stderr) when any of them fails.
LevelServer *createLevelServer(const ServerConfig &config);
// Binds the configured host and port (0 picks a free one); the bound port,
// or -1 on failure.
int bindLevelServer(LevelServer *server);
// Serves until stopLevelServer; false when serving could not start.
bool runLevelServer(LevelServer *server);
// Safe from any thread.
void stopLevelServer(LevelServer *server);
void destroyLevelServer(LevelServer *server);

// Puts the five request routes on `http`, answered from `server`'s store and
// data folder. createLevelServer does this on its own listener; the fuzz
// targets feed raw requests through a server of their own.
void addLevelServerRoutes(LevelServer *server, httplib::Server &http);
// The server's store (the fuzz targets reset and tune it).
LevelStore &levelServerStore(LevelServer *server);
