// The level server's store: accounts, sessions, failed-login records,
// levels (their bytes included) and votes in one SQLite database (or one
// PostgreSQL database, LevelStorePg.h). Every
// change that belongs together commits in one transaction, so a crash at
// any point leaves either all of it or none of it.
//
// The store is safe to use from many threads at once: each call borrows one
// of its connections (WAL mode: readers never wait for the writer, writers
// take turns through SQLite's own lock).
#pragma once

#include <cstdint>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct PgPool;

// One row of a level list.
struct LevelRow {
    int id;
    int rating;  // wire rating, see levelRating
    std::string title;
    std::string author;
};

// What a list query asks for.
struct LevelQuery {
    int levelId;        // non-zero: just that level
    std::string title;  // part of the title ("" = any)
    int option;         // kListNewest, kListTopRated or kListByAuthor
    std::string byWhom;
    int page;  // 1-based
};

enum ListOption { kListNewest = 1, kListTopRated = 2, kListByAuthor = 3 };

// A level about to be stored.
struct NewLevel {
    std::string title;
    std::string author;
    int authorId;
    std::string digest;     // title and cells: the same level by the same author
    std::string mapDigest;  // cells only: the same map by anyone
    int64_t created;
};

// Writes the stored bytes of a level once its id is known (inside the
// storing transaction); false refuses the level.
typedef bool (*LevelWriter)(void *context, int id, std::string &bytes);

enum AddOutcome {
    kAddStored = 0,
    kAddRepeated,   // this author already stored this level
    kAddOthersMap,  // another author already stored this map
    kAddFailed,     // store failure
};

enum VoteOutcome { kVoteCounted = 0, kVoteRepeated = 1, kVoteRejected = 2 };

// A user row as the login needs it.
struct UserRecord {
    int id = 0;        // 0: no such user
    std::string hash;  // Argon2 string, "!" for imported authors
};

const int kLevelsPerPage = 20;
const int kFirstLevelId = 10000;                  // server ids stay clear of local slot ids
const int64_t kSessionSeconds = 30 * 24 * 3600;   // a login lasts a month
const int kMaxSessionsPerUser = 8;                // older ones are revoked
const int kMaxSearchPages = 50;                   // a title search counts at most this far
const int kSearchPagesAhead = 9;                  // and no further than this past the page asked for
const char *const kUnusableHash = "!";            // no password matches it
const int64_t kFailureMemorySeconds = 24 * 3600;  // failed logins are forgotten a day after their lock

struct LevelStore {
    std::string path;
    std::mutex lock;              // guards idle
    std::vector<sqlite3 *> idle;  // open connections not in use
    PgPool *pg = nullptr;         // set: the store is on PostgreSQL
    // A connection of its own for the level generation, read before every
    // list answer, with its statement prepared once.
    std::mutex generationLock;  // guards the five below
    sqlite3 *generationDb = nullptr;
    sqlite3_stmt *generationRead = nullptr;
    // Reads of the generation are numbered as they begin; the value of the
    // last one that ended, and its number.
    std::atomic<uint64_t> generationReadsBegun{0};
    uint64_t generationLastRead = 0;
    int64_t generationValue = -1;
};

// Opens (creating when missing, mode 0600) the SQLite database and brings an
// older layout up to date; `levelFolder` is where an older server kept level
// files, imported on the way. A "postgresql://..." path opens that
// PostgreSQL database instead (creating the tables). False and a message on
// failure.
bool openStore(LevelStore &store, const char *path, const std::string &levelFolder = std::string());
void closeStore(LevelStore &store);
// A cheap query that proves the database answers.
bool storeHealthy(LevelStore &store);

UserRecord findUser(LevelStore &store, const std::string &name);
// Creates the user; its id, or 0 when the name was taken meanwhile or on failure.
int createUser(LevelStore &store, const std::string &name, const std::string &hash);

// Puts `newHash` in place of the user's `oldHash` (a hash made at a cost
// that is no longer the server's); false when the stored hash changed
// meanwhile or on failure.
bool replaceUserHash(LevelStore &store, int userId, const std::string &oldHash, const std::string &newHash);

// Failed logins per name and address. `lockedUntil` is when the next try
// from that address is allowed again.
int64_t loginLockedUntil(LevelStore &store, const std::string &name, const std::string &address);
// Counts a failure and returns the new lockedUntil (growing with each failure).
// Records whose last lock ended kFailureMemorySeconds before `now` are
// dropped on the way: their count starts over.
int64_t recordLoginFailure(LevelStore &store, const std::string &name, const std::string &address, int64_t now);
void clearLoginFailures(LevelStore &store, const std::string &name, const std::string &address);
// Seconds an address waits after `failures` wrong passwords (0 for the first few).
int64_t lockSeconds(int failures);

// A new session token (only its digest is stored); revokes the user's
// oldest sessions past kMaxSessionsPerUser. Empty on failure.
std::string createSession(LevelStore &store, int userId, int64_t now);
// The user of a session token, 0 when unknown or older than kSessionSeconds.
int sessionUser(LevelStore &store, const std::string &token, int64_t now, std::string *name);

// A number that moves on with every committed change to the levels (an
// upload, a vote, a removal) made by this process or any other on the same
// database; -1 when it cannot be read. List answers cached at one value are
// current for as long as it holds.
int64_t levelGeneration(LevelStore &store);
// The pages a title search counts its matches up to when `page` is asked
// for: the pager only needs to know that the next pages are there.
int searchPageCap(int page);
// Fills one page; pageCount is at least 1 and page is clamped into 1..pageCount.
bool queryLevels(LevelStore &store, LevelQuery query, std::vector<LevelRow> &rows, int *page, int *pageCount);
struct NewRun;
// Stores the level under the next free id together with the bytes the
// writer makes, in one transaction. `*id` gets the id. A `clearRun` (the
// author's verified clear) enters the new level's board in the same
// transaction; its levelId is ignored.
AddOutcome addLevel(LevelStore &store, const NewLevel &level, LevelWriter writer, void *context, int *id,
                    const NewRun *clearRun = nullptr);
// Folds the title index into as few parts as it can, so a title search
// reads one part instead of many (after a bulk import, and every so many
// uploads). False on failure.
bool tidyTitleIndex(LevelStore &store);
// The stored bytes of a level; false when there is no such level.
bool levelBytes(LevelStore &store, int levelId, std::string &bytes);
VoteOutcome voteLevel(LevelStore &store, int levelId, int userId, char value);
// Levels kept by an older server, which stored no map digest.
std::vector<int> levelsWithoutMapDigest(LevelStore &store);
void setMapDigest(LevelStore &store, int levelId, const std::string &mapDigest);
// One verified run on a level's board.
struct BoardRun {
    int id = 0;  // the run's id, what a download asks for
    std::string player;
    int frames = 0;     // live frames to the finish
    int elapsedMs = 0;  // the play clock at the finish
    int score = 0;
};

// A verified run about to be kept.
struct NewRun {
    int levelId;
    int userId;
    int frames;
    int elapsedMs;
    int score;
    int64_t created;
    std::string bytes;  // the replay file as sent
};

enum RunOutcome {
    kRunKept = 0,   // the player's new best on this level
    kRunNotBetter,  // the player's best stays
    kRunNoLevel,    // no such level
    kRunFailed,     // store failure
};

const int kBoardSize = 10;  // runs on a board answer

// True when a run of `frames` and `score` ranks above one of `keptFrames`
// and `keptScore`.
bool runBeats(int frames, int score, int keptFrames, int keptScore);
// Keeps the run as the player's best on the level when it beats the one
// kept (fewer frames, or as many and a higher score), the bytes and the row
// in one transaction. `*rank` gets the player's rank after it (1 = first).
RunOutcome addRun(LevelStore &store, const NewRun &run, int *rank);
// The best kBoardSize runs of a level, fastest first (ties: higher score,
// then the earlier run); `own` and `*ownRank` get the player's best and its
// rank (0 when the player has none). False on store failure.
bool levelBoard(LevelStore &store, int levelId, int userId, std::vector<BoardRun> &top, BoardRun *own, int *ownRank);
// The replay file of a kept run; false when there is none.
bool runBytes(LevelStore &store, int runId, std::string &bytes);
// The wire rating: 0 without votes, else the share of up votes in percent,
// and -1 for a level that only has down votes, so it sorts below unrated ones.
int levelRating(int ups, int downs);
