// The level server's database: accounts, sessions, uploaded levels and
// votes in one sqlite file. Every statement is parameterised. Not thread
// safe: the server calls it under its own lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

// Outcome of a login attempt.
enum LoginOutcome {
    kLoginAccepted = 0,   // password matched, or a new account was made
    kLoginRefused = 1,    // wrong password
    kLoginInvalid = 2,    // name or password not acceptable, or a store failure
    kLoginCooldown = 3,   // too many wrong passwords lately
};

// Outcome of a vote.
enum VoteOutcome { kVoteCounted = 0, kVoteRepeated = 1, kVoteRejected = 2 };

// One row of a level list.
struct LevelRow {
    int id;
    int rating;           // 0..100: share of up votes, 0 without votes
    std::string title;
    std::string author;
};

// What a list query asks for.
struct LevelQuery {
    int levelId;          // non-zero: just that level
    std::string title;    // part of the title ("" = any)
    int option;           // 1 newest, 2 by rating, 3 the levels of `byWhom`
    std::string byWhom;
    int page;             // 1-based
};

const int kLevelsPerPage = 20;
const int kMaxFailedLogins = 5;     // wrong passwords before a cool-down
const int kCooldownSeconds = 60;
const int kFirstLevelId = 10000;    // server ids stay clear of local slot ids
const int64_t kSessionSeconds = 30 * 24 * 3600;  // a login lasts a month

struct LevelStore {
    sqlite3 *db = nullptr;
    // New accounts get the cheapest password hash (fuzzing only: it makes a
    // login cost microseconds instead of a large share of a second).
    bool cheapHashes = false;
};

// Opens (creating when missing) the database; false and logs on failure.
bool openStore(LevelStore &store, const char *path);
void closeStore(LevelStore &store);

// Checks the password, creating the account when the name is unused.
LoginOutcome loginUser(LevelStore &store, const std::string &name, const std::string &password,
                       int64_t now, int *userId);
// A new session token for the user; empty on failure.
std::string createSession(LevelStore &store, int userId, int64_t now);
// The user of a session token, 0 when unknown or older than kSessionSeconds.
int sessionUser(LevelStore &store, const std::string &token, int64_t now, std::string *name);

// Fills one page; pageCount is at least 1 and page is clamped into 1..pageCount.
bool queryLevels(LevelStore &store, LevelQuery query, std::vector<LevelRow> &rows, int *page, int *pageCount);
// Reserves the next level id and records the level; 0 on failure.
int addLevel(LevelStore &store, const std::string &title, const std::string &author, int authorId,
             const std::string &digest, int64_t now);
void removeLevel(LevelStore &store, int levelId);
// True when the same user already uploaded a level with this digest.
bool hasDigest(LevelStore &store, int authorId, const std::string &digest);
bool levelExists(LevelStore &store, int levelId);
VoteOutcome voteLevel(LevelStore &store, int levelId, int userId, char value);
