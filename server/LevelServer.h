// The level server: answers the game's requests under /quillo/ over HTTP
// and keeps accounts, sessions, levels (with their bytes), votes and each
// player's best run per level in its database, so any number of server
// processes can share one database. Uploads are checked with the game's own
// level reader before they are kept; runs are played again with the game's
// own play logic before they are believed.
#pragma once

#include <string>

#include "GuardedHttp.h"

struct LevelServer;
class AnswerCache;

const int kMaxLevelUpload = 256 * 1024;  // bytes of one level file
const int kMaxRunUpload = 64 * 1024;     // bytes of one replay file
const size_t kMaxListText = 31;          // bytes of a title or author in a list
// Bytes of a whole request: the largest level and run, their form and headers.
const size_t kMaxRequestBytes = kMaxLevelUpload + kMaxRunUpload + 24 * 1024;
// 15 minutes of play at 60 frames a second, and 5 more of rewinding.
const int kRunFrameCap = 20 * 60 * 60;

struct ServerConfig {
    int port = 8642;
    std::string host = "127.0.0.1";
    std::string dbPath;  // empty: DATA/quillo.db
    std::string dataDir = "server-data";
    std::string tilesetPath;   // empty: DATA/tileset.xml, else the source tree's
    bool logRequests = false;  // one line per answered request on stdout
    // Requests from this address (a proxy in front) are counted against the
    // address in their X-Real-IP header instead. Empty: no proxy is trusted.
    std::string trustedProxy;
    ConnectionLimits limits;
    int hashThreads = 0;         // password hashes at once (own threads); 0: one per core
    // Argon2id cost of new password hashes: memory in KiB and passes over
    // it. 19 MiB and 2 passes is the least of the usual advice for
    // Argon2id; a hash then takes about 30 ms of a core. Stored hashes keep
    // the cost they were made with (it is written in them).
    int hashMemoryKiB = 19 * 1024;
    int hashPasses = 2;
    double loginsPerHour = 600;  // per address, after a burst of loginBurst
    double loginBurst = 30;
    double accountsPerHour = 12;  // new accounts per address, after a burst
    double accountBurst = 5;
    // New accounts get the cheapest password hash (fuzzing only: a login
    // then costs microseconds instead of a large share of a second).
    bool cheapHashes = false;
    // A list request whole in a connection's read buffer is read and answered
    // by the server itself instead of the HTTP library (the same answer).
    bool quickLists = true;
    // List answers kept in memory until the levels change (0: none).
    int answerCacheEntries = 1024;
    double runsPerHour = 240;  // run checks (verified uploads, board runs) per address, after a burst
    double runBurst = 30;
    int runFrameCap = kRunFrameCap;  // most frames a run may have
};

// Opens the store, the data folder and the tileset; null (and a message on
// stderr) when any of them fails.
LevelServer *createLevelServer(const ServerConfig &config);
// Binds the configured host and port (0 picks a free one); the bound port,
// or -1 on failure.
int bindLevelServer(LevelServer *server);
// Serves until stopLevelServer; false when serving could not start.
bool runLevelServer(LevelServer *server);
// Safe from any thread. Requests being answered are finished first.
void stopLevelServer(LevelServer *server);
void destroyLevelServer(LevelServer *server);

// The server's store (the fuzz targets seed it with an account).
struct LevelStore &levelServerStore(LevelServer *server);

// The server's cache of list answers (the tests read its hits).
AnswerCache &levelServerAnswers(LevelServer *server);

// Connections open from an address, as its limit counts them.
int levelServerConnections(LevelServer *server, const std::string &address);

// Answers one request as the HTTP server would, chosen by its path (no
// socket needed: for tests and fuzzing).
void serveLevelRequest(LevelServer *server, const httplib::Request &request, httplib::Response &response);

// Set up for each request before its body is read: the list request's form
// is then left whole for the server's own reader (the HTTP library neither
// splits nor decodes it). A server calls it itself; a caller of
// process_request (the fuzz target) passes it on.
void keepListFormRaw(httplib::Request &request);

// Imports every .qlv file of a folder as if its author had uploaded it
// (the same checks; authors without an account get one no password opens).
// Returns the number stored; `refused` gets the number turned away.
int importLevels(LevelServer *server, const std::string &folder, int *refused);

// The longest start of `text` of at most `bytes` bytes that does not end
// inside a UTF-8 letter.
std::string cutAtLetter(const std::string &text, size_t bytes);
// The text with control characters, backslashes and non-ASCII bytes written
// as \xNN, safe for a one-line log.
std::string escapeForLog(const std::string &text);
