/*
 * Keeps the server's accounts, sessions, login lockouts, levels, votes and best runs in SQLite.
 * When `openStore` has set `store.pg`, each function hands its work to the matching PostgreSQL
 * function instead. Otherwise each call borrows a pooled connection through `Connection`, runs
 * prepared `Statement`s, and wraps writes in a `Transaction` that takes the write lock at once.
 * `openStore` must come first: it creates or upgrades the schema and puts the first connection in
 * the pool. Triggers keep the page counts, the title index and the level generation in step with
 * the levels table. `closeStore` closes the pooled connections and the generation reader.
 */
#include "LevelStore.h"

#include "LevelStorePg.h"

#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace {

// The UNIQUE(level_id, user_id) on runs keeps at most one run per player and level. runs_by_board
// has the same order as the board: fewer frames first, then higher score, then lower id. The score
// default of 500 is kScoreExpr with no votes: (0 + 1) * 1000 / (0 + 0 + 2) = 500.
const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, hash TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS sessions(token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
    " created INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS sessions_by_user ON sessions(user_id, created);"
    "CREATE TABLE IF NOT EXISTS login_failures(name TEXT NOT NULL, address TEXT NOT NULL,"
    " failures INTEGER NOT NULL, locked_until INTEGER NOT NULL, PRIMARY KEY(name, address)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS login_failures_by_time ON login_failures(locked_until);"
    "CREATE TABLE IF NOT EXISTS levels(id INTEGER PRIMARY KEY, title TEXT NOT NULL, author TEXT NOT NULL,"
    " author_id INTEGER NOT NULL, digest TEXT NOT NULL, created INTEGER NOT NULL,"
    " ups INTEGER NOT NULL DEFAULT 0, downs INTEGER NOT NULL DEFAULT 0,"
    " map_digest TEXT NOT NULL DEFAULT '', score INTEGER NOT NULL DEFAULT 500, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS votes(level_id INTEGER NOT NULL, user_id INTEGER NOT NULL,"
    " value INTEGER NOT NULL, PRIMARY KEY(level_id, user_id));"
    // Each player's best verified run per level; a better one replaces it
    // under a new id.
    "CREATE TABLE IF NOT EXISTS runs(id INTEGER PRIMARY KEY, level_id INTEGER NOT NULL, user_id INTEGER NOT NULL,"
    " frames INTEGER NOT NULL, elapsed_ms INTEGER NOT NULL, score INTEGER NOT NULL, created INTEGER NOT NULL,"
    " data BLOB NOT NULL, UNIQUE(level_id, user_id));"
    "CREATE INDEX IF NOT EXISTS runs_by_board ON runs(level_id, frames, score DESC, id);";

// Indexes, counts and the title search; created after an older layout was
// brought up to date.
const char *const kListSchema =
    "CREATE INDEX IF NOT EXISTS levels_by_score ON levels(score DESC, ups DESC, id DESC);"
    "CREATE INDEX IF NOT EXISTS levels_by_author ON levels(author, id DESC);"
    "CREATE INDEX IF NOT EXISTS levels_by_digest ON levels(author_id, digest);"
    "CREATE INDEX IF NOT EXISTS levels_by_map ON levels(map_digest);"
    // Page counts are read here instead of counting the levels each time;
    // the author "*" holds the count of all levels (no player name has "*").
    "CREATE TABLE IF NOT EXISTS level_counts(author TEXT PRIMARY KEY, total INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE VIRTUAL TABLE IF NOT EXISTS level_titles USING fts5(title, content='levels', content_rowid='id',"
    " tokenize='trigram');"
    "CREATE TRIGGER IF NOT EXISTS level_added AFTER INSERT ON levels BEGIN"
    " INSERT INTO level_counts VALUES(new.author, 1) ON CONFLICT(author) DO UPDATE SET total = total + 1;"
    " INSERT INTO level_counts VALUES('*', 1) ON CONFLICT(author) DO UPDATE SET total = total + 1;"
    " INSERT INTO level_titles(rowid, title) VALUES(new.id, new.title); END;"
    "CREATE TRIGGER IF NOT EXISTS level_removed AFTER DELETE ON levels BEGIN"
    " UPDATE level_counts SET total = total - 1 WHERE author IN (old.author, '*');"
    " INSERT INTO level_titles(level_titles, rowid, title) VALUES('delete', old.id, old.title); END;";

// The level generation (levelGeneration): every change to a level row
// moves it on in the same transaction.
const char *const kGenerationSchema =
    "CREATE TABLE IF NOT EXISTS level_generation(id INTEGER PRIMARY KEY CHECK(id = 1), value INTEGER NOT NULL);"
    "INSERT OR IGNORE INTO level_generation VALUES(1, 0);"
    "CREATE TRIGGER IF NOT EXISTS generation_on_insert AFTER INSERT ON levels BEGIN"
    " UPDATE level_generation SET value = value + 1; END;"
    "CREATE TRIGGER IF NOT EXISTS generation_on_update AFTER UPDATE ON levels BEGIN"
    " UPDATE level_generation SET value = value + 1; END;"
    "CREATE TRIGGER IF NOT EXISTS generation_on_delete AFTER DELETE ON levels BEGIN"
    " UPDATE level_generation SET value = value + 1; END;";

// Fills the counts and the title search from the levels (for a database an
// older server made).
const char *const kRebuildLists = "DELETE FROM level_counts;"
                                  "INSERT INTO level_counts SELECT author, COUNT(*) FROM levels GROUP BY author;"
                                  "INSERT INTO level_counts SELECT '*', COUNT(*) FROM levels;"
                                  "INSERT INTO level_titles(level_titles) VALUES('rebuild');";

// A smoothed share of up votes in thousandths, computed with integer division. With 3 ups and 1
// down it gives 4 * 1000 / 6 = 666. upgradeStore writes out the same formula by hand.
const char *const kScoreExpr = "(ups + 1) * 1000 / (ups + downs + 2)";

// NOMUTEX leaves a connection unserialized by SQLite, so only one thread may use it at a time. The
// pool gives each borrower its own connection, which keeps that rule.
sqlite3 *openConnection(const std::string &path)
{
    sqlite3 *db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // A failed open can still return a handle that holds the error text, so the message is read
    // from it before closing. sqlite3_close also accepts null.
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        fprintf(stderr, "quillo-server: cannot open %s: %s\n", path.c_str(), db ? sqlite3_errmsg(db) : "?");
        sqlite3_close(db);
        return nullptr;
    }
    // While another connection or process holds the write lock, a statement waits up to 5 seconds
    // before failing as busy.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF;", nullptr, nullptr, nullptr);
    return db;
}

// One connection of the store, borrowed for the life of this object.
class Connection {
public:
    // Takes the most recently returned idle connection under the store's lock, or opens a new one
    // when none is idle. The pool therefore grows to the largest number of connections borrowed at
    // once. If opening fails, db stays null, and every Statement on it reports "no connection".
    explicit Connection(LevelStore &store) : store_(store)
    {
        {
            std::lock_guard<std::mutex> guard(store.lock);
            if (!store.idle.empty()) {
                db = store.idle.back();
                store.idle.pop_back();
            }
        }
        if (!db) db = openConnection(store.path);
    }
    // The connection is not closed here; it goes back to the pool and stays open until closeStore.
    ~Connection()
    {
        if (!db) return;
        std::lock_guard<std::mutex> guard(store_.lock);
        store_.idle.push_back(db);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    sqlite3 *db = nullptr;

private:
    LevelStore &store_;
};

// A prepared statement released on scope exit.
struct Statement {
    sqlite3_stmt *stmt = nullptr;
    // A failed prepare leaves stmt null. row() and run() then return false, so callers see a
    // failure instead of a crash.
    Statement(sqlite3 *db, const std::string &sql)
    {
        if (!db || sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            fprintf(stderr, "quillo-server: SQL error: %s\n", db ? sqlite3_errmsg(db) : "no connection");
            stmt = nullptr;
        }
    }
    // sqlite3_finalize does nothing when given null.
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    void bind(int index, int64_t value) { sqlite3_bind_int64(stmt, index, value); }
    void bind(int index, const std::string &text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes. Temporaries such as the result of
        // hexDigest can therefore be passed and die before the step.
        sqlite3_bind_text(stmt, index, text.data(), (int)text.size(), SQLITE_TRANSIENT);
    }
    void bindBlob(int index, const std::string &bytes)
    {
        sqlite3_bind_blob(stmt, index, bytes.data(), (int)bytes.size(), SQLITE_TRANSIENT);
    }
    // True only while a result row is ready. Statements with RETURNING are stepped with this, not
    // with run().
    bool row() { return stmt && sqlite3_step(stmt) == SQLITE_ROW; }
    // True only when the statement finished without producing a row.
    bool run() { return stmt && sqlite3_step(stmt) == SQLITE_DONE; }
    // Ends a read that stopped at a row; an unfinished read keeps its
    // snapshot open, and the write-ahead log cannot start over behind it.
    void finish() { sqlite3_reset(stmt); }
    int64_t integer(int column) { return sqlite3_column_int64(stmt, column); }
    // Reads through column_blob, so NUL bytes inside are kept. It serves both text and blob
    // columns; a NULL column gives an empty string.
    std::string text(int column)
    {
        const void *value = sqlite3_column_blob(stmt, column);
        return value ? std::string((const char *)value, sqlite3_column_bytes(stmt, column)) : std::string();
    }
};

// Runs one or more statements separated by semicolons, stopping at the first error. The error is
// printed, and a null db is reported as "no connection".
bool execute(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    if (db && sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    fprintf(stderr, "quillo-server: SQL error: %s\n", message ? message : "no connection");
    sqlite3_free(message);
    return false;
}

// A write transaction: BEGIN IMMEDIATE takes the write lock at once, so two
// writers never both read and then fail to upgrade. Rolled back unless
// committed.
class Transaction {
public:
    // When BEGIN fails, open_ is false: ok() and commit() then return false, and the destructor
    // does not roll back. Early returns inside a transaction depend on the destructor's ROLLBACK
    // to undo what they wrote.
    explicit Transaction(sqlite3 *db) : db_(db), open_(execute(db, "BEGIN IMMEDIATE")) {}
    ~Transaction()
    {
        if (open_) execute(db_, "ROLLBACK");
    }
    bool ok() const { return open_; }
    // open_ is cleared first, so a failed COMMIT is rolled back here once and the destructor does
    // not repeat it.
    bool commit()
    {
        if (!open_) return false;
        open_ = false;
        if (execute(db_, "COMMIT")) return true;
        execute(db_, "ROLLBACK");
        return false;
    }

private:
    sqlite3 *db_;
    bool open_;
};

// Reads in 64 KiB pieces. Returns false for a missing file or a read error; after an error, bytes
// may hold part of the file.
bool readWholeFile(const std::string &path, std::string &bytes)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[65536];
    size_t got;
    bytes.clear();
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    bool ok = !ferror(file);
    fclose(file);
    return ok;
}

bool hasColumn(sqlite3 *db, const char *table, const char *column)
{
    Statement info(db, std::string("SELECT 1 FROM pragma_table_info('") + table + "') WHERE name = ?");
    info.bind(1, std::string(column));
    return info.row();
}

// sqlite_master also lists indexes, triggers and views by name, so any object with this name
// counts.
bool hasTable(sqlite3 *db, const char *name)
{
    Statement find(db, "SELECT 1 FROM sqlite_master WHERE name = ?");
    find.bind(1, std::string(name));
    return find.row();
}

// Brings a database of the previous layout up to date: level bytes move
// into the database (rows whose file was lost are dropped, they could never
// be downloaded), sessions are replaced by hashed ones (players log in once
// more).
bool upgradeStore(sqlite3 *db, const std::string &levelFolder)
{
    // A sessions table that still has a "token" column holds plain tokens. It is dropped so that
    // kSchema creates it again with token_hash. This runs inside openStore's transaction, so a
    // failure undoes the whole upgrade.
    if (hasTable(db, "sessions") && hasColumn(db, "sessions", "token") && !execute(db, "DROP TABLE sessions"))
        return false;
    // There is nothing more to move for a new database (no levels table) or one whose levels
    // already carry their bytes.
    if (!hasTable(db, "levels") || hasColumn(db, "levels", "data")) return true;
    // data is added without NOT NULL, so the existing rows can hold NULL until their file is read.
    // score starts at the value kScoreExpr would give for the votes already counted.
    if (!execute(db, "ALTER TABLE levels ADD COLUMN map_digest TEXT NOT NULL DEFAULT '';"
                     "ALTER TABLE levels ADD COLUMN score INTEGER NOT NULL DEFAULT 500;"
                     "ALTER TABLE levels ADD COLUMN data BLOB;"
                     "UPDATE levels SET score = (ups + 1) * 1000 / (ups + downs + 2);"))
        return false;
    // All ids are gathered and the listing ends before any update runs, so no read stays open
    // while the rows are written.
    std::vector<int> ids;
    {
        Statement list(db, "SELECT id FROM levels");
        while (list.row()) ids.push_back((int)list.integer(0));
    }
    for (int id : ids) {
        std::string bytes;
        // A level whose file cannot be read keeps a NULL data column and is deleted just below.
        if (!readWholeFile(levelFolder + "/" + std::to_string(id) + ".qlv", bytes)) continue;
        Statement put(db, "UPDATE levels SET data = ? WHERE id = ?");
        put.bindBlob(1, bytes);
        put.bind(2, id);
        if (!put.run()) return false;
    }
    // Runs before the list schema is applied in openStore. The counts are rebuilt from the
    // remaining levels when openStore finds no level_counts table.
    Statement drop(db, "DELETE FROM levels WHERE data IS NULL");
    if (!drop.run()) return false;
    int lost = sqlite3_changes(db);
    if (lost) fprintf(stderr, "quillo-server: %d listed levels had no file and were dropped\n", lost);
    return true;
}

// Characters, not bytes: the title search needs three of them.
size_t letterCount(const std::string &text)
{
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). "héllo" is 6 bytes but 5
    // letters. The trigram title index cannot match fewer than 3 letters.
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xc0) != 0x80) ++count;
    return count;
}

// Makes a substring pattern for LIKE … ESCAPE '\'. The wildcards and the escape character are
// escaped, so "50%" becomes "%50\%%" and matches only a literal percent sign.
std::string likePattern(const std::string &text)
{
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

// Wraps the text in double quotes and doubles any quote inside, so FTS5 reads it as one phrase and
// not as query syntax: a"b becomes "a""b".
std::string quotedPhrase(const std::string &text)
{
    std::string phrase = "\"";
    for (char c : text) {
        if (c == '"') phrase += '"';
        phrase += c;
    }
    return phrase + "\"";
}

// Returns the 32-byte BLAKE2b digest as 64 hex characters. Sessions are stored under this digest,
// so the table never holds a usable token.
std::string hexDigest(const std::string &text)
{
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, (const unsigned char *)text.data(), text.size(), nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

// Divides rounding up and never returns less than 1, so an empty list still has one page. With P
// levels per page, P + 1 levels make 2 pages.
int pageCountFor(int64_t total) { return total <= 0 ? 1 : (int)((total + kLevelsPerPage - 1) / kLevelsPerPage); }

// The run's row on the board of `levelId`.
bool insertRun(sqlite3 *db, const NewRun &run, int levelId)
{
    // Shared by addLevel, whose clearing run gets the id just chosen for the new level, and by
    // addRun. That is why the level id is passed apart from the run.
    Statement insert(db, "INSERT INTO runs(level_id, user_id, frames, elapsed_ms, score, created, data)"
                         " VALUES(?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, levelId);
    insert.bind(2, run.userId);
    insert.bind(3, run.frames);
    insert.bind(4, run.elapsedMs);
    insert.bind(5, run.score);
    insert.bind(6, run.created);
    insert.bindBlob(7, run.bytes);
    return insert.run();
}

}  // namespace

// The requested page, raised to at least 1, plus kSearchPagesAhead, capped at kMaxSearchPages. A
// search counts its matches only this far, so its page count can grow as the player moves forward.
int searchPageCap(int page) { return std::min(std::max(page, 1) + kSearchPagesAhead, kMaxSearchPages); }

bool openStore(LevelStore &store, const char *path, const std::string &levelFolder)
{
    // sodium_init must succeed on both paths: sessions use libsodium's random bytes and, for
    // SQLite, its hash. It returns a negative number only on failure.
    if (isPostgresAddress(path)) {
        if (sodium_init() < 0) return false;
        store.pg = pgOpen(path);
        return store.pg != nullptr;
    }
    if (sodium_init() < 0) return false;
    // Kept so that connections opened later by Connection and by the generation reader use the
    // same file.
    store.path = path;
    // Created private before SQLite opens it; its -wal and -shm files take
    // the database file's mode.
    mode_t old = umask(077);
    // umask is process-wide; it is set to 077 only around the open, so a newly created file is
    // readable by its owner only.
    sqlite3 *db = openConnection(store.path);
    umask(old);
    if (!db) return false;
    // Also narrows the mode of a database file that already existed.
    chmod(path, 0600);
    // A database without level_counts is new or older than the list tables. Its counts and title
    // index are built from its levels after the schema exists. A new database then gets a '*' row
    // with a total of 0.
    bool fresh = !hasTable(db, "level_counts");
    // WAL is set before BEGIN because SQLite cannot change the journal mode inside a transaction.
    // The upgrade and every schema step share one BEGIN IMMEDIATE, so two processes starting
    // together do not both upgrade, and a failed step leaves the file as it was.
    bool ok = execute(db, "PRAGMA journal_mode=WAL") && execute(db, "BEGIN IMMEDIATE") &&
              upgradeStore(db, levelFolder) && execute(db, kSchema) && execute(db, kListSchema) &&
              execute(db, kGenerationSchema) && (!fresh || execute(db, kRebuildLists)) && execute(db, "COMMIT");
    if (!ok) {
        execute(db, "ROLLBACK");
        sqlite3_close(db);
        return false;
    }
    // The connection that set up the schema becomes the pool's first idle one.
    std::lock_guard<std::mutex> guard(store.lock);
    store.idle.push_back(db);
    return true;
}

void closeStore(LevelStore &store)
{
    pgClose(store.pg);
    store.pg = nullptr;
    {
        // The reader's statement is finalized before its connection is closed, since sqlite3_close
        // refuses to close a connection with a statement still open. Holding generationLock keeps
        // a running levelGeneration call off them.
        std::lock_guard<std::mutex> guard(store.generationLock);
        sqlite3_finalize(store.generationRead);
        sqlite3_close(store.generationDb);
        store.generationRead = nullptr;
        store.generationDb = nullptr;
    }
    std::lock_guard<std::mutex> guard(store.lock);
    for (sqlite3 *db : store.idle) sqlite3_close(db);
    store.idle.clear();
}

// The probe only has to prepare and step without an error. A row or no row both count as healthy,
// because a prepared statement already shows the tables are there.
bool storeHealthy(LevelStore &store)
{
    if (store.pg) return pgHealthy(store.pg);
    Connection c(store);
    Statement probe(c.db, "SELECT total FROM level_counts LIMIT 1");
    return probe.stmt && sqlite3_step(probe.stmt) != SQLITE_ERROR;
}

// An unknown name returns a default-constructed UserRecord.
UserRecord findUser(LevelStore &store, const std::string &name)
{
    if (store.pg) return pgFindUser(store.pg, name);
    Connection c(store);
    Statement find(c.db, "SELECT id, hash FROM users WHERE name = ?");
    find.bind(1, name);
    UserRecord user;
    if (find.row()) {
        user.id = (int)find.integer(0);
        user.hash = find.text(1);
    }
    return user;
}

// A taken name changes no row, so the function returns 0, the same as for a failed insert. The new
// id comes from this connection's last insert, which no other thread can move because the
// connection is borrowed by this caller alone.
int createUser(LevelStore &store, const std::string &name, const std::string &hash)
{
    if (store.pg) return pgCreateUser(store.pg, name, hash);
    Connection c(store);
    Statement insert(c.db, "INSERT INTO users(name, hash) VALUES(?, ?) ON CONFLICT(name) DO NOTHING");
    insert.bind(1, name);
    insert.bind(2, hash);
    if (!insert.run() || sqlite3_changes(c.db) == 0) return 0;
    return (int)sqlite3_last_insert_rowid(c.db);
}

// Replaces the hash only while the stored one still equals oldHash. An update based on an outdated
// read then fails and does not overwrite a newer hash. Returns false when the hash changed or the
// user is gone.
bool replaceUserHash(LevelStore &store, int userId, const std::string &oldHash, const std::string &newHash)
{
    if (store.pg) return pgReplaceUserHash(store.pg, userId, oldHash, newHash);
    Connection c(store);
    Statement update(c.db, "UPDATE users SET hash = ? WHERE id = ? AND hash = ?");
    update.bind(1, newHash);
    update.bind(2, userId);
    update.bind(3, oldHash);
    return update.run() && sqlite3_changes(c.db) == 1;
}

// The first 4 failures cost nothing. The 5th locks for 30 s, the 6th for 60 s, and each later one
// doubles the time, up to 1920 s at the 11th. The 12th and every later failure lock for 3600 s.
int64_t lockSeconds(int failures)
{
    const int kFreeFailures = 4;
    if (failures <= kFreeFailures) return 0;
    int doublings = failures - kFreeFailures - 1;
    return doublings >= 7 ? 3600 : (int64_t)30 << doublings;
}

// 0 when this name and address have no failures on record; the caller compares the result with the
// current time.
int64_t loginLockedUntil(LevelStore &store, const std::string &name, const std::string &address)
{
    if (store.pg) return pgLoginLockedUntil(store.pg, name, address);
    Connection c(store);
    Statement find(c.db, "SELECT locked_until FROM login_failures WHERE name = ? AND address = ?");
    find.bind(1, name);
    find.bind(2, address);
    return find.row() ? find.integer(0) : 0;
}

// One transaction does three things. It forgets rows whose lock ended more than
// kFailureMemorySeconds ago, so their count starts again. It adds one to the count, and it sets
// the lock from the new count. Example: the 6th failure at now = 1000 stores and returns 1060. For
// the first 4 failures, locked_until is simply now, which dates the last failure.
int64_t recordLoginFailure(LevelStore &store, const std::string &name, const std::string &address, int64_t now)
{
    if (store.pg) return pgRecordLoginFailure(store.pg, name, address, now);
    Connection c(store);
    Transaction t(c.db);
    Statement forget(c.db, "DELETE FROM login_failures WHERE locked_until < ?");
    forget.bind(1, now - kFailureMemorySeconds);
    if (!forget.run()) return 0;
    // The row is stepped with row(), not run(), because RETURNING hands back the new count.
    Statement count(c.db, "INSERT INTO login_failures VALUES(?1, ?2, 1, 0) ON CONFLICT(name, address)"
                          " DO UPDATE SET failures = failures + 1 RETURNING failures");
    count.bind(1, name);
    count.bind(2, address);
    if (!count.row()) return 0;
    int64_t until = now + lockSeconds((int)count.integer(0));
    // The insert statement is reset before the same row is written again.
    count.finish();
    Statement lock(c.db, "UPDATE login_failures SET locked_until = ? WHERE name = ? AND address = ?");
    lock.bind(1, until);
    lock.bind(2, name);
    lock.bind(3, address);
    lock.run();
    t.commit();
    return until;
}

void clearLoginFailures(LevelStore &store, const std::string &name, const std::string &address)
{
    if (store.pg) return pgClearLoginFailures(store.pg, name, address);
    Connection c(store);
    Statement erase(c.db, "DELETE FROM login_failures WHERE name = ? AND address = ?");
    erase.bind(1, name);
    erase.bind(2, address);
    erase.run();
}

std::string createSession(LevelStore &store, int userId, int64_t now)
{
    // 32 random bytes written as 64 hex characters form the token the client gets back. Only its
    // digest is stored. An empty result means the session was not made.
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    char token[sizeof bytes * 2 + 1];
    sodium_bin2hex(token, sizeof token, bytes, sizeof bytes);
    if (store.pg) return pgCreateSession(store.pg, token, userId, now) ? std::string(token) : std::string();
    Connection c(store);
    Transaction t(c.db);
    Statement insert(c.db, "INSERT INTO sessions(token_hash, user_id, created) VALUES(?, ?, ?)");
    insert.bind(1, hexDigest(token));
    insert.bind(2, userId);
    insert.bind(3, now);
    // Deletes this user's expired sessions and every session beyond the kMaxSessionsPerUser
    // newest. The new session is inserted first, so it counts among the newest. rowid breaks ties
    // between sessions created in the same second.
    Statement revoke(c.db, "DELETE FROM sessions WHERE user_id = ?1 AND (created <= ?2 OR rowid NOT IN"
                           " (SELECT rowid FROM sessions WHERE user_id = ?1 ORDER BY created DESC, rowid DESC"
                           " LIMIT ?3))");
    revoke.bind(1, userId);
    revoke.bind(2, now - kSessionSeconds);
    revoke.bind(3, kMaxSessionsPerUser);
    if (!t.ok() || !insert.run() || !revoke.run() || !t.commit()) return std::string();
    return token;
}

// Empty tokens and tokens over 128 bytes are turned away before hashing. A session is valid while
// it is younger than kSessionSeconds. Expired rows stay until that user's next createSession.
int sessionUser(LevelStore &store, const std::string &token, int64_t now, std::string *name)
{
    if (store.pg) return token.empty() || token.size() > 128 ? 0 : pgSessionUser(store.pg, token, now, name);
    if (token.empty() || token.size() > 128) return 0;
    Connection c(store);
    Statement find(c.db, "SELECT users.id, users.name FROM sessions JOIN users ON users.id = sessions.user_id"
                         " WHERE sessions.token_hash = ? AND sessions.created > ?");
    find.bind(1, hexDigest(token));
    find.bind(2, now - kSessionSeconds);
    if (!find.row()) return 0;
    if (name) *name = find.text(1);
    return (int)find.integer(0);
}

namespace {

// The generation from the store's own connection; the caller holds the lock.
int64_t readGeneration(LevelStore &store)
{
    // Uses a connection and a prepared statement of its own, kept between calls and outside the
    // pool, guarded by generationLock. A failure returns -1 and leaves them null, so the next call
    // tries again.
    if (store.pg) return pgLevelGeneration(store.pg);
    if (!store.generationRead) {
        if (!store.generationDb) store.generationDb = openConnection(store.path);
        if (!store.generationDb || sqlite3_prepare_v2(store.generationDb, "SELECT value FROM level_generation", -1,
                                                      &store.generationRead, nullptr) != SQLITE_OK) {
            fprintf(stderr, "quillo-server: cannot read the level generation\n");
            store.generationRead = nullptr;
            return -1;
        }
    }
    sqlite3_stmt *read = store.generationRead;
    int64_t value = sqlite3_step(read) == SQLITE_ROW ? sqlite3_column_int64(read, 0) : -1;
    // Reset at once: a statement left at its row would hold its read open.
    sqlite3_reset(read);
    return value;
}

}  // namespace

// Example: reads begun = 4 and last read = 4. A arrives, sees 4 and starts read 5. C had also seen
// 4 and waited on the lock; it then finds last read 5 > 4 and returns A's value. D arrives after
// A's increment, sees 5, and reads again as number 6. A failed read (-1) is returned but not kept.
int64_t levelGeneration(LevelStore &store)
{
    // A read that began after this call did sees every change made before
    // it: callers that come while one read runs wait, and share the next
    // one's value instead of each reading in turn.
    uint64_t arrived = store.generationReadsBegun.load();
    std::lock_guard<std::mutex> guard(store.generationLock);
    if (store.generationLastRead > arrived) return store.generationValue;
    uint64_t number = ++store.generationReadsBegun;
    int64_t value = readGeneration(store);
    if (value >= 0) {
        store.generationValue = value;
        store.generationLastRead = number;
    }
    return value;
}

// A title search, newest first, in one pass over the title index (or the
// titles, for fewer than three letters): the ids of the matches up to
// searchPageCap pages give both the page count and the page, whose levels
// are then read by id.
bool searchNewest(sqlite3 *db, const LevelQuery &query, bool indexed, std::vector<LevelRow> &rows, int *page,
                  int *pageCount)
{
    // The ids array holds kMaxSearchPages pages, and searchPageCap never asks for more. The loop's
    // own limit also stops at most.
    Statement matches(db, indexed ? "SELECT rowid FROM level_titles WHERE level_titles MATCH ? ORDER BY rowid DESC LIMIT ?"
                                  : "SELECT id FROM levels WHERE title LIKE ? ESCAPE '\\' ORDER BY id DESC LIMIT ?");
    if (!matches.stmt) return false;
    matches.bind(1, indexed ? quotedPhrase(query.title) : likePattern(query.title));
    const int most = searchPageCap(query.page) * kLevelsPerPage;
    matches.bind(2, most);
    int64_t ids[kMaxSearchPages * kLevelsPerPage];
    int total = 0;
    while (total < most && matches.row()) ids[total++] = matches.integer(0);
    // The id read is ended before the levels are read, so its snapshot does not stay open.
    matches.finish();
    *pageCount = pageCountFor(total);
    *page = query.page < 1 ? 1 : query.page > *pageCount ? *pageCount : query.page;
    Statement level(db, "SELECT id, ups, downs, title, author FROM levels WHERE id = ?");
    if (!level.stmt) return false;
    rows.clear();
    int first = (*page - 1) * kLevelsPerPage;
    // Each level is read by id as its own statement. A level deleted between the two reads is
    // skipped, which leaves that page short.
    for (int i = first; i < total && i < first + kLevelsPerPage; ++i) {
        level.bind(1, ids[i]);
        if (level.row())
            rows.push_back({(int)level.integer(0), levelRating((int)level.integer(1), (int)level.integer(2)),
                            level.text(3), level.text(4)});
        level.finish();
    }
    return true;
}

bool queryLevels(LevelStore &store, LevelQuery query, std::vector<LevelRow> &rows, int *page, int *pageCount)
{
    // Parameters are numbered ?1 to ?5, so the same bindAll fits both the count and the list,
    // whichever clauses are present. Newest-first searches go to searchNewest. Other searches, and
    // the top-rated order, use the query built here.
    if (store.pg) return pgQueryLevels(store.pg, query, rows, page, pageCount);
    Connection c(store);
    bool byId = query.levelId != 0;
    bool byAuthor = !byId && query.option == kListByAuthor;
    bool search = !byId && !query.title.empty();
    // Three letters or more are looked up in the title index; shorter
    // searches scan the titles.
    bool indexed = search && letterCount(query.title) >= 3;
    if (search && query.option == kListNewest) return searchNewest(c.db, query, indexed, rows, page, pageCount);
    std::string from = indexed ? " FROM level_titles f JOIN levels l ON l.id = f.rowid" : " FROM levels l";
    // "WHERE 1" lets every clause that follows begin with AND.
    std::string where = " WHERE 1";
    if (byId) where += " AND l.id = ?1";
    if (byAuthor) where += " AND l.author = ?2";
    if (indexed)
        where += " AND level_titles MATCH ?3";
    else if (search)
        where += " AND l.title LIKE ?3 ESCAPE '\\'";
    auto bindAll = [&](Statement &s) {
        if (byId) s.bind(1, query.levelId);
        if (byAuthor) s.bind(2, query.byWhom);
        if (search) s.bind(3, indexed ? quotedPhrase(query.title) : likePattern(query.title));
    };
    // Whole lists take their count from level_counts; a search counts its
    // matches, but never past searchPageCap pages.
    std::string countSql = "SELECT total FROM level_counts WHERE author = ?2";
    // A lookup by id counts 0 or 1 rows. A search counts its matches up to the search page cap. An
    // indexed search cannot also be by id, so without an author its clause uses only the title
    // index and needs no join.
    if (byId || search)
        countSql = "SELECT COUNT(*) FROM (SELECT 1" + (indexed && !byAuthor ? " FROM level_titles f" : from) + where +
                   " LIMIT " + std::to_string(searchPageCap(query.page) * kLevelsPerPage) + ")";
    Statement count(c.db, countSql);
    if (!count.stmt) return false;
    bindAll(count);
    // The list of all levels reads the '*' row. An author's list has its author bound to ?2 by
    // bindAll.
    if (!byId && !search && !byAuthor) count.bind(2, std::string("*"));
    // A missing count row counts as 0 levels, which makes 1 page.
    int64_t total = count.row() ? count.integer(0) : 0;
    *pageCount = pageCountFor(total);
    *page = query.page < 1 ? 1 : query.page > *pageCount ? *pageCount : query.page;
    std::string order = query.option == kListTopRated ? " ORDER BY l.score DESC, l.ups DESC, l.id DESC"
                        : indexed                     ? " ORDER BY f.rowid DESC"
                                                      : " ORDER BY l.id DESC";
    Statement list(c.db,
                   "SELECT l.id, l.ups, l.downs, l.title, l.author" + from + where + order + " LIMIT ?4 OFFSET ?5");
    if (!list.stmt) return false;
    bindAll(list);
    list.bind(4, kLevelsPerPage);
    // The page was clamped to the page count, so page 3 reads from offset 2 * kLevelsPerPage.
    list.bind(5, (int64_t)(*page - 1) * kLevelsPerPage);
    rows.clear();
    while (list.row())
        rows.push_back({(int)list.integer(0), levelRating((int)list.integer(1), (int)list.integer(2)), list.text(3),
                        list.text(4)});
    return true;
}

AddOutcome addLevel(LevelStore &store, const NewLevel &level, LevelWriter writer, void *context, int *id,
                    const NewRun *clearRun)
{
    // Every check and the choice of id happen in one write transaction, so another writer cannot
    // add the same level or take the same id in between. Each early return rolls back through
    // Transaction's destructor.
    if (store.pg) return pgAddLevel(store.pg, level, writer, context, id, clearRun);
    Connection c(store);
    Transaction t(c.db);
    if (!t.ok()) return kAddFailed;
    Statement same(c.db, "SELECT 1 FROM levels WHERE author_id = ? AND digest = ?");
    same.bind(1, level.authorId);
    same.bind(2, level.digest);
    if (same.row()) return kAddRepeated;
    same.finish();
    // The level is refused when another author already has a level with the same map digest.
    Statement others(c.db, "SELECT 1 FROM levels WHERE map_digest = ? AND author_id <> ?");
    others.bind(1, level.mapDigest);
    others.bind(2, level.authorId);
    if (others.row()) return kAddOthersMap;
    others.finish();
    // The id is one more than the largest, or kFirstLevelId when there are no levels. It is chosen
    // before inserting because the writer needs it to produce the level's bytes.
    Statement next(c.db, "SELECT COALESCE(MAX(id) + 1, ?) FROM levels");
    next.bind(1, kFirstLevelId);
    if (!next.row()) return kAddFailed;
    *id = (int)next.integer(0);
    next.finish();
    std::string bytes;
    if (!writer(context, *id, bytes)) return kAddFailed;
    Statement insert(c.db, "INSERT INTO levels(id, title, author, author_id, digest, map_digest, created, data)"
                           " VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, *id);
    insert.bind(2, level.title);
    insert.bind(3, level.author);
    insert.bind(4, level.authorId);
    insert.bind(5, level.digest);
    insert.bind(6, level.mapDigest);
    insert.bind(7, level.created);
    insert.bindBlob(8, bytes);
    // The clearing run is stored under the new level id in the same transaction, so either both
    // rows are kept or neither is.
    if (!insert.run() || (clearRun && !insertRun(c.db, *clearRun, *id)) || !t.commit()) return kAddFailed;
    return kAddStored;
}

// FTS5's 'optimize' merges the title index's segments into one.
bool tidyTitleIndex(LevelStore &store)
{
    if (store.pg) return pgTidyTitleIndex(store.pg);
    Connection c(store);
    Statement optimize(c.db, "INSERT INTO level_titles(level_titles) VALUES('optimize')");
    return optimize.run();
}

// False when no level has this id.
bool levelBytes(LevelStore &store, int levelId, std::string &bytes)
{
    if (store.pg) return pgLevelBytes(store.pg, levelId, bytes);
    Connection c(store);
    Statement find(c.db, "SELECT data FROM levels WHERE id = ?");
    find.bind(1, levelId);
    if (!find.row()) return false;
    bytes = find.text(0);
    return true;
}

// Only '+' and '-' are accepted. Votes are kept one per player and level, so a second vote is
// reported as repeated and does not change the first, even with the other sign. Example: a level
// at 0 ups and 0 downs that gets '+' has 1 up and a score of 2 * 1000 / 3 = 666. Both updates also
// advance the level generation.
VoteOutcome voteLevel(LevelStore &store, int levelId, int userId, char value)
{
    if (store.pg) return value == '+' || value == '-' ? pgVoteLevel(store.pg, levelId, userId, value) : kVoteRejected;
    if (value != '+' && value != '-') return kVoteRejected;
    Connection c(store);
    Transaction t(c.db);
    Statement level(c.db, "SELECT author_id FROM levels WHERE id = ?");
    level.bind(1, levelId);
    // Authors do not rate their own levels.
    if (!t.ok() || !level.row() || level.integer(0) == userId) return kVoteRejected;
    level.finish();
    Statement insert(c.db, "INSERT OR IGNORE INTO votes(level_id, user_id, value) VALUES(?, ?, ?)");
    insert.bind(1, levelId);
    insert.bind(2, userId);
    insert.bind(3, value == '+' ? 1 : -1);
    if (!insert.run()) return kVoteRejected;
    if (sqlite3_changes(c.db) == 0) return kVoteRepeated;
    std::string column = value == '+' ? "ups" : "downs";
    Statement update(c.db, "UPDATE levels SET " + column + " = " + column + " + 1 WHERE id = ?");
    update.bind(1, levelId);
    Statement rescore(c.db, std::string("UPDATE levels SET score = ") + kScoreExpr + " WHERE id = ?");
    rescore.bind(1, levelId);
    if (!update.run() || !rescore.run() || !t.commit()) return kVoteRejected;
    return kVoteCounted;
}

// Rows brought over from the older layout keep the column's default '', and the caller supplies
// their digest through setMapDigest.
std::vector<int> levelsWithoutMapDigest(LevelStore &store)
{
    std::vector<int> ids;
    if (store.pg) return ids;  // the PostgreSQL tables never lacked it
    Connection c(store);
    Statement list(c.db, "SELECT id FROM levels WHERE map_digest = ''");
    while (list.row()) ids.push_back((int)list.integer(0));
    return ids;
}

// A single statement in autocommit mode; nothing about its outcome is returned.
void setMapDigest(LevelStore &store, int levelId, const std::string &mapDigest)
{
    Connection c(store);
    Statement update(c.db, "UPDATE levels SET map_digest = ? WHERE id = ?");
    update.bind(1, mapDigest);
    update.bind(2, levelId);
    update.run();
}

namespace {

// The rank of a run on its level's board: one more than the runs ahead of it.
int boardRank(sqlite3 *db, int levelId, int frames, int score, int64_t id)
{
    // Counts the runs ahead in board order: fewer frames, then a higher score, then a lower id.
    // Example: with runs (90 frames, 10), (100, 80) and (100, 50), the last one has 2 ahead and
    // rank 3. A failed count gives 0.
    Statement ahead(db, "SELECT COUNT(*) FROM runs WHERE level_id = ?1 AND (frames < ?2 OR (frames = ?2 AND"
                        " (score > ?3 OR (score = ?3 AND id < ?4))))");
    ahead.bind(1, levelId);
    ahead.bind(2, frames);
    ahead.bind(3, score);
    ahead.bind(4, id);
    return ahead.row() ? (int)ahead.integer(0) + 1 : 0;
}

}  // namespace

// Fewer frames win; at equal frames, a higher score wins. A full tie does not beat the kept run,
// so the older run stays.
bool runBeats(int frames, int score, int keptFrames, int keptScore)
{
    return frames < keptFrames || (frames == keptFrames && score > keptScore);
}

RunOutcome addRun(LevelStore &store, const NewRun &run, int *rank)
{
    // Runs in one write transaction. A run for a missing level is refused. A run that does not
    // beat the player's kept run writes nothing, and the rank reported is that of the kept run.
    if (store.pg) return pgAddRun(store.pg, run, rank);
    Connection c(store);
    Transaction t(c.db);
    if (!t.ok()) return kRunFailed;
    Statement level(c.db, "SELECT 1 FROM levels WHERE id = ?");
    level.bind(1, run.levelId);
    if (!level.row()) return kRunNoLevel;
    level.finish();
    Statement kept(c.db, "SELECT id, frames, score FROM runs WHERE level_id = ? AND user_id = ?");
    kept.bind(1, run.levelId);
    kept.bind(2, run.userId);
    if (kept.row() && !runBeats(run.frames, run.score, (int)kept.integer(1), (int)kept.integer(2))) {
        *rank = boardRank(c.db, run.levelId, (int)kept.integer(1), (int)kept.integer(2), kept.integer(0));
        return kRunNotBetter;
    }
    kept.finish();
    // The old row is deleted and the new run inserted, so it gets a new id and ranks after any
    // earlier run with the same frames and score.
    Statement erase(c.db, "DELETE FROM runs WHERE level_id = ? AND user_id = ?");
    erase.bind(1, run.levelId);
    erase.bind(2, run.userId);
    if (!erase.run() || !insertRun(c.db, run, run.levelId)) return kRunFailed;
    *rank = boardRank(c.db, run.levelId, run.frames, run.score, sqlite3_last_insert_rowid(c.db));
    return t.commit() ? kRunKept : kRunFailed;
}

bool levelBoard(LevelStore &store, int levelId, int userId, std::vector<BoardRun> &top, BoardRun *own, int *ownRank)
{
    if (store.pg) return pgLevelBoard(store.pg, levelId, userId, top, own, ownRank);
    Connection c(store);
    // One read transaction: the board and the player's rank from the same moment.
    if (!execute(c.db, "BEGIN")) return false;
    Statement list(c.db, "SELECT runs.id, users.name, frames, elapsed_ms, score FROM runs"
                         " JOIN users ON users.id = runs.user_id WHERE level_id = ?"
                         " ORDER BY frames, score DESC, runs.id LIMIT ?");
    list.bind(1, levelId);
    list.bind(2, kBoardSize);
    top.clear();
    while (list.row())
        top.push_back(
            {(int)list.integer(0), list.text(1), (int)list.integer(2), (int)list.integer(3), (int)list.integer(4)});
    bool ok = list.stmt != nullptr;
    Statement mine(c.db, "SELECT runs.id, users.name, frames, elapsed_ms, score FROM runs"
                         " JOIN users ON users.id = runs.user_id WHERE level_id = ? AND user_id = ?");
    mine.bind(1, levelId);
    mine.bind(2, userId);
    *own = BoardRun();
    *ownRank = 0;
    if (mine.row()) {
        *own = {(int)mine.integer(0), mine.text(1), (int)mine.integer(2), (int)mine.integer(3), (int)mine.integer(4)};
        // The player's row is ended before boardRank prepares its own statement.
        mine.finish();
        *ownRank = boardRank(c.db, levelId, own->frames, own->score, own->id);
    }
    execute(c.db, "COMMIT");
    // True only when both reads were prepared; a board with no runs is still a success.
    return ok && mine.stmt != nullptr;
}

// A run replaced by a better one gets a new id, so the old id is no longer found.
bool runBytes(LevelStore &store, int runId, std::string &bytes)
{
    if (store.pg) return pgRunBytes(store.pg, runId, bytes);
    Connection c(store);
    Statement find(c.db, "SELECT data FROM runs WHERE id = ?");
    find.bind(1, runId);
    if (!find.row()) return false;
    bytes = find.text(0);
    return true;
}

// The percent of votes that are up, truncated. Returns 0 when there are no votes and -1 when there
// are votes but no ups. Example: 2 ups and 1 down give 66. A level with a few ups but under 1%
// still gives 0.
int levelRating(int ups, int downs)
{
    if (ups + downs <= 0) return 0;
    if (ups == 0) return -1;
    return (int)((int64_t)ups * 100 / (ups + downs));
}
