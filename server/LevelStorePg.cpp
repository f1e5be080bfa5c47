// The store on PostgreSQL: the same tables, answers and transactions as on
// SQLite, for several server processes on several machines sharing one
// database. Reached through the LevelStore functions when the store was
// opened with a postgresql:// address.
#include "LevelStorePg.h"

#include <libpq-fe.h>
#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// The levels default score of 500 is the vote formula in pgVoteLevel with no votes, (0 + 1) * 1000
// / (0 + 0 + 2), so new levels sort between liked and disliked ones in the top-rated list. The
// level_counts row with author '*' holds the total of all levels, next to one row per author. The
// runs_by_board index follows the board order used by pgLevelBoard and pgBoardRank: frames up,
// score down, id up.
const char *const kPgSchema =
    "CREATE EXTENSION IF NOT EXISTS pg_trgm;"
    "CREATE TABLE IF NOT EXISTS users(id SERIAL PRIMARY KEY, name TEXT UNIQUE NOT NULL, hash TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS sessions(token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
    " created BIGINT NOT NULL, seq BIGSERIAL);"
    "CREATE INDEX IF NOT EXISTS sessions_by_user ON sessions(user_id, created);"
    "CREATE TABLE IF NOT EXISTS login_failures(name TEXT NOT NULL, address TEXT NOT NULL,"
    " failures INTEGER NOT NULL, locked_until BIGINT NOT NULL, PRIMARY KEY(name, address));"
    "CREATE INDEX IF NOT EXISTS login_failures_by_time ON login_failures(locked_until);"
    "CREATE TABLE IF NOT EXISTS levels(id INTEGER PRIMARY KEY, title TEXT NOT NULL, author TEXT NOT NULL,"
    " author_id INTEGER NOT NULL, digest TEXT NOT NULL, created BIGINT NOT NULL,"
    " ups INTEGER NOT NULL DEFAULT 0, downs INTEGER NOT NULL DEFAULT 0,"
    " map_digest TEXT NOT NULL DEFAULT '', score INTEGER NOT NULL DEFAULT 500, data BYTEA NOT NULL);"
    "CREATE TABLE IF NOT EXISTS votes(level_id INTEGER NOT NULL, user_id INTEGER NOT NULL,"
    " value INTEGER NOT NULL, PRIMARY KEY(level_id, user_id));"
    "CREATE INDEX IF NOT EXISTS levels_by_score ON levels(score DESC, ups DESC, id DESC);"
    "CREATE INDEX IF NOT EXISTS levels_by_author ON levels(author, id DESC);"
    "CREATE INDEX IF NOT EXISTS levels_by_digest ON levels(author_id, digest);"
    "CREATE INDEX IF NOT EXISTS levels_by_map ON levels(map_digest);"
    "CREATE INDEX IF NOT EXISTS levels_by_title ON levels USING gin (lower(title) gin_trgm_ops);"
    "CREATE TABLE IF NOT EXISTS level_counts(author TEXT PRIMARY KEY, total BIGINT NOT NULL);"
    // The level generation: every statement that changes level rows moves
    // it on, inside its own transaction.
    "CREATE TABLE IF NOT EXISTS level_generation(id INTEGER PRIMARY KEY CHECK(id = 1), value BIGINT NOT NULL);"
    "INSERT INTO level_generation VALUES(1, 0) ON CONFLICT DO NOTHING;"
    "CREATE OR REPLACE FUNCTION next_level_generation() RETURNS trigger LANGUAGE plpgsql AS"
    " $$ BEGIN UPDATE level_generation SET value = value + 1; RETURN NULL; END $$;"
    "CREATE OR REPLACE TRIGGER levels_changed AFTER INSERT OR UPDATE OR DELETE ON levels"
    " FOR EACH STATEMENT EXECUTE FUNCTION next_level_generation();"
    "CREATE TABLE IF NOT EXISTS runs(id SERIAL PRIMARY KEY, level_id INTEGER NOT NULL, user_id INTEGER NOT NULL,"
    " frames INTEGER NOT NULL, elapsed_ms INTEGER NOT NULL, score INTEGER NOT NULL, created BIGINT NOT NULL,"
    " data BYTEA NOT NULL, UNIQUE(level_id, user_id));"
    "CREATE INDEX IF NOT EXISTS runs_by_board ON runs(level_id, frames, score DESC, id);";

// Advisory lock keys: schema creation, and storing a level (ids are handed
// out one at a time across every server process).
const long long kSchemaLock = 0x51756c6f0001LL;
const long long kAddLevelLock = 0x51756c6f0002LL;

// The result of one statement, released on scope exit.
struct Result {
    // Owned by this object: the destructor releases whatever statement result was last stored
    // here.
    PGresult *result = nullptr;
    ~Result() { PQclear(result); }
    // Both command and row-returning statements count as success; any other status, an error
    // included, makes rows() report 0.
    bool ok() const
    {
        ExecStatusType status = PQresultStatus(result);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
    int rows() const { return ok() ? PQntuples(result) : 0; }
    std::string text(int row, int column) const
    {
        // Takes the length from libpq rather than stopping at a zero byte, so a binary column such
        // as level or replay data comes back whole.
        return std::string(PQgetvalue(result, row, column), PQgetlength(result, row, column));
    }
    // Parses the text form of the value, so it is only meaningful on results fetched in text
    // format; binary results here are only read through text().
    int64_t integer(int row, int column) const { return atoll(PQgetvalue(result, row, column)); }
    // PQcmdTuples gives the affected row count as a string, for example "0" when an INSERT ... ON
    // CONFLICT DO NOTHING skipped its row.
    int changed() const { return atoi(PQcmdTuples(result)); }
};

// Runs one statement with text parameters; `blob` (1-based, 0 for none)
// names a parameter sent as raw bytes; `binaryResult` returns raw columns.
void run(Result &out, PGconn *db, const std::string &sql, const std::vector<std::string> &params = {}, int blob = 0,
         bool binaryResult = false)
{
    // The parameter arrays point into `params`, which the caller keeps alive for the whole call.
    std::vector<const char *> values;
    std::vector<int> lengths, formats;
    for (size_t i = 0; i < params.size(); ++i) {
        values.push_back(params[i].data());
        lengths.push_back((int)params[i].size());
        // Format 1 sends that one parameter as raw bytes (for bytea columns); every other
        // parameter goes as text.
        formats.push_back((int)i + 1 == blob ? 1 : 0);
    }
    out.result = PQexecParams(db, sql.c_str(), (int)params.size(), nullptr, values.data(), lengths.data(),
                              formats.data(), binaryResult ? 1 : 0);
    // Failures are only logged here; callers learn of them through ok() or rows().
    if (!out.ok()) fprintf(stderr, "quillo-server: SQL error: %s", PQerrorMessage(db));
}

// For statements whose rows are not needed: true on success only.
bool runOk(PGconn *db, const std::string &sql, const std::vector<std::string> &params = {})
{
    Result result;
    run(result, db, sql, params);
    return result.ok();
}

// The run's row on the board of `levelId`; its id, 0 on failure.
int pgInsertRun(PGconn *db, const NewRun &newRun, int levelId)
{
    // The replay bytes go as parameter 7 in binary form; RETURNING hands back the id assigned to
    // the row.
    Result insert;
    run(insert, db,
        "INSERT INTO runs(level_id, user_id, frames, elapsed_ms, score, created, data)"
        " VALUES($1, $2, $3, $4, $5, $6, $7) RETURNING id",
        {std::to_string(levelId), std::to_string(newRun.userId), std::to_string(newRun.frames),
         std::to_string(newRun.elapsedMs), std::to_string(newRun.score), std::to_string(newRun.created), newRun.bytes},
        7);
    // No row means the insert failed (for example a second run by the same player on a level,
    // under UNIQUE(level_id, user_id)), reported as id 0.
    return insert.rows() == 1 ? (int)insert.integer(0, 0) : 0;
}

}  // namespace

// Shared by every thread: only `idle` changes after opening, and only under `lock`.
struct PgPool {
    std::string address;
    std::mutex lock;             // guards idle
    std::vector<PGconn *> idle;  // open connections not in use
};

namespace {

// Returns null on failure after freeing the failed handle, so callers only have to test the
// pointer.
PGconn *connectTo(const std::string &address)
{
    PGconn *db = PQconnectdb(address.c_str());
    if (PQstatus(db) != CONNECTION_OK) {
        fprintf(stderr, "quillo-server: cannot connect to the database: %s", PQerrorMessage(db));
        PQfinish(db);
        return nullptr;
    }
    // Keeps NOTICE-level messages, such as those the schema's IF NOT EXISTS statements raise, from
    // being reported on this connection.
    PQclear(PQexec(db, "SET client_min_messages = warning"));
    return db;
}

// One connection of the pool, borrowed for the life of this object; a
// broken one is dropped instead of returned.
class PgConnection {
public:
    // Takes the most recently returned idle connection; only when none is idle does it open a new
    // one, so the pool grows to the number of calls running at once.
    explicit PgConnection(PgPool &pool) : pool_(pool)
    {
        {
            std::lock_guard<std::mutex> guard(pool.lock);
            if (!pool.idle.empty()) {
                db = pool.idle.back();
                pool.idle.pop_back();
            }
        }
        // A pooled connection that has gone bad is reset before use; a reset that fails leaves a
        // bad handle, which later statements fail on and the destructor then discards.
        if (db && PQstatus(db) != CONNECTION_OK) PQreset(db);
        if (!db) db = connectTo(pool.address);
    }
    ~PgConnection()
    {
        if (!db) return;
        // A connection still inside a transaction (or broken) is closed, not pooled, so the next
        // borrower never inherits half a transaction.
        if (PQstatus(db) != CONNECTION_OK || PQtransactionStatus(db) != PQTRANS_IDLE) {
            PQfinish(db);
            return;
        }
        std::lock_guard<std::mutex> guard(pool_.lock);
        pool_.idle.push_back(db);
    }
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;
    // Null when no connection could be made; every caller checks it directly or through
    // PgTransaction, which treats null as a failed BEGIN.
    PGconn *db = nullptr;

private:
    PgPool &pool_;
};

// BEGIN now, ROLLBACK unless committed.
class PgTransaction {
public:
    // Null connection or failed BEGIN leaves open_ false, which ok() reports; callers must check
    // ok() before running statements.
    explicit PgTransaction(PGconn *db) : db_(db), open_(db && runOk(db, "BEGIN")) {}
    // Because a PgTransaction is declared after its PgConnection, it is destroyed first: the
    // ROLLBACK runs before the connection goes back to the pool.
    ~PgTransaction()
    {
        if (open_) runOk(db_, "ROLLBACK");
    }
    bool ok() const { return open_; }
    bool commit()
    {
        // Cleared before COMMIT so a failed COMMIT is not followed by a ROLLBACK from the
        // destructor.
        open_ = false;
        return runOk(db_, "COMMIT");
    }

private:
    PGconn *db_;
    bool open_;
};

// A 32-byte libsodium generic hash (BLAKE2b) in hex, 64 characters: sessions store this instead of
// the token, so reading the table does not reveal usable tokens.
std::string hexDigest(const std::string &text)
{
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, (const unsigned char *)text.data(), text.size(), nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

// Wraps the text in % for a substring match and escapes LIKE's own wildcards with a backslash,
// PostgreSQL's default LIKE escape: "50%_off" becomes "%50\%\_off%".
std::string likePattern(const std::string &text)
{
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

}  // namespace

bool isPostgresAddress(const std::string &address)
{
    // Only the prefix decides; the whole address is passed to libpq as it is.
    return address.compare(0, 13, "postgresql://") == 0 || address.compare(0, 11, "postgres://") == 0;
}

// Returns a pool holding one checked connection, or null after logging when the database cannot be
// reached or the schema fails.
PgPool *pgOpen(const std::string &address)
{
    PgPool *pool = new PgPool();
    pool->address = address;
    PGconn *db = connectTo(address);
    // Several servers may start at once: one creates the tables at a time.
    bool ok = db && runOk(db, "SELECT pg_advisory_lock(" + std::to_string(kSchemaLock) + ")");
    if (ok) {
        Result schema;
        // PQexec without parameters runs the whole multi-statement schema string in one call.
        schema.result = PQexec(db, kPgSchema);
        ok = schema.ok();
        if (!ok) fprintf(stderr, "quillo-server: SQL error: %s", PQerrorMessage(db));
        // The unlock runs even after a schema failure, so a waiting server is not blocked by this
        // one.
        ok = runOk(db, "SELECT pg_advisory_unlock(" + std::to_string(kSchemaLock) + ")") && ok;
    }
    if (!ok) {
        if (db) PQfinish(db);
        delete pool;
        return nullptr;
    }
    // The connection used for the schema becomes the pool's first idle connection.
    pool->idle.push_back(db);
    return pool;
}

void pgClose(PgPool *pool)
{
    if (!pool) return;
    // Only idle connections are closed here; a connection still borrowed is not in the list.
    for (PGconn *db : pool->idle) PQfinish(db);
    delete pool;
}

bool pgHealthy(PgPool *pool)
{
    PgConnection c(*pool);
    return c.db && runOk(c.db, "SELECT 1");
}

UserRecord pgFindUser(PgPool *pool, const std::string &name)
{
    PgConnection c(*pool);
    UserRecord user;
    // An unreachable database yields id 0, the same as an unknown name.
    if (!c.db) return user;
    Result find;
    run(find, c.db, "SELECT id, hash FROM users WHERE name = $1", {name});
    if (find.rows() == 1) {
        user.id = (int)find.integer(0, 0);
        user.hash = find.text(0, 1);
    }
    return user;
}

int pgCreateUser(PgPool *pool, const std::string &name, const std::string &hash)
{
    PgConnection c(*pool);
    if (!c.db) return 0;
    Result insert;
    // When the name exists, ON CONFLICT DO NOTHING returns no row, so a name taken by a concurrent
    // signup gives 0.
    run(insert, c.db, "INSERT INTO users(name, hash) VALUES($1, $2) ON CONFLICT(name) DO NOTHING RETURNING id",
        {name, hash});
    return insert.rows() == 1 ? (int)insert.integer(0, 0) : 0;
}

bool pgReplaceUserHash(PgPool *pool, int userId, const std::string &oldHash, const std::string &newHash)
{
    PgConnection c(*pool);
    if (!c.db) return false;
    Result update;
    // Matching on the old hash makes this a compare-and-swap: if another login changed the hash
    // first, no row is returned and the caller keeps what is stored.
    run(update, c.db, "UPDATE users SET hash = $1 WHERE id = $2 AND hash = $3 RETURNING id",
        {newHash, std::to_string(userId), oldHash});
    return update.rows() == 1;
}

int64_t pgLoginLockedUntil(PgPool *pool, const std::string &name, const std::string &address)
{
    PgConnection c(*pool);
    // 0 means no lock, both for a name and address without failures and when no connection is
    // available.
    if (!c.db) return 0;
    Result find;
    run(find, c.db, "SELECT locked_until FROM login_failures WHERE name = $1 AND address = $2", {name, address});
    return find.rows() == 1 ? find.integer(0, 0) : 0;
}

int64_t pgRecordLoginFailure(PgPool *pool, const std::string &name, const std::string &address, int64_t now)
{
    PgConnection c(*pool);
    PgTransaction t(c.db);
    // Records whose lock ended more than kFailureMemorySeconds ago are removed first, so a
    // returning user's count restarts at 1 within the same transaction.
    if (!t.ok() || !runOk(c.db, "DELETE FROM login_failures WHERE locked_until < $1",
                          {std::to_string(now - kFailureMemorySeconds)}))
        return 0;
    Result count;
    // A new record starts at one failure with no lock; an existing one is incremented, and the new
    // count comes back either way.
    run(count, c.db,
        "INSERT INTO login_failures VALUES($1, $2, 1, 0) ON CONFLICT(name, address)"
        " DO UPDATE SET failures = login_failures.failures + 1 RETURNING failures",
        {name, address});
    if (count.rows() != 1) return 0;
    // The lock grows from the updated count: the third failure locks for lockSeconds(3) from now.
    int64_t until = now + lockSeconds((int)count.integer(0, 0));
    // The lock time is written in a second statement because it depends on the count the upsert
    // returned; both commit together or not at all.
    if (!runOk(c.db, "UPDATE login_failures SET locked_until = $1 WHERE name = $2 AND address = $3",
               {std::to_string(until), name, address}) ||
        !t.commit())
        return 0;
    return until;
}

void pgClearLoginFailures(PgPool *pool, const std::string &name, const std::string &address)
{
    PgConnection c(*pool);
    if (c.db) runOk(c.db, "DELETE FROM login_failures WHERE name = $1 AND address = $2", {name, address});
}

bool pgCreateSession(PgPool *pool, const std::string &token, int userId, int64_t now)
{
    PgConnection c(*pool);
    PgTransaction t(c.db);
    std::string user = std::to_string(userId);
    // The new session is inserted before the trim, so it counts among the kMaxSessionsPerUser
    // kept; with 8 already stored, the 9th insert makes the oldest by created (then seq) go, and
    // expired ones go too.
    return t.ok() &&
           runOk(c.db, "INSERT INTO sessions(token_hash, user_id, created) VALUES($1, $2, $3)",
                 {hexDigest(token), user, std::to_string(now)}) &&
           runOk(c.db,
                 "DELETE FROM sessions WHERE user_id = $1 AND (created <= $2 OR seq NOT IN"
                 " (SELECT seq FROM sessions WHERE user_id = $1 ORDER BY created DESC, seq DESC LIMIT $3))",
                 {user, std::to_string(now - kSessionSeconds), std::to_string(kMaxSessionsPerUser)}) &&
           t.commit();
}

int pgSessionUser(PgPool *pool, const std::string &token, int64_t now, std::string *name)
{
    PgConnection c(*pool);
    if (!c.db) return 0;
    Result find;
    // The caller's token is hashed the same way as when stored; the join also drops sessions whose
    // user row no longer exists.
    run(find, c.db,
        "SELECT users.id, users.name FROM sessions JOIN users ON users.id = sessions.user_id"
        " WHERE sessions.token_hash = $1 AND sessions.created > $2",
        {hexDigest(token), std::to_string(now - kSessionSeconds)});
    if (find.rows() != 1) return 0;
    if (name) *name = find.text(0, 1);
    return (int)find.integer(0, 0);
}

int64_t pgLevelGeneration(PgPool *pool)
{
    PgConnection c(*pool);
    if (!c.db) return -1;
    Result read;
    // The table holds a single row (id = 1), bumped by the levels trigger in the same transaction
    // as each change.
    run(read, c.db, "SELECT value FROM level_generation");
    return read.rows() == 1 ? read.integer(0, 0) : -1;
}

// A title search, newest first, in one pass: the matches up to
// searchPageCap pages give both the page count and the page.
bool pgSearchNewest(PGconn *db, const LevelQuery &query, std::vector<LevelRow> &rows, int *page, int *pageCount)
{
    Result matches;
    // One query serves both the count and the page: it fetches at most searchPageCap(page) pages
    // of matches, so the page count reported never goes past that cap.
    run(matches, db,
        "SELECT id, ups, downs, title, author FROM levels WHERE lower(title) LIKE lower($1) ORDER BY id DESC LIMIT " +
            std::to_string(searchPageCap(query.page) * kLevelsPerPage),
        {likePattern(query.title)});
    if (!matches.ok()) return false;
    // Example: 45 matches give (45 + 19) / 20 = 3 pages; asking for page 5 is clamped to 3 and
    // yields rows 40..44.
    int total = matches.rows();
    *pageCount = total <= 0 ? 1 : (total + kLevelsPerPage - 1) / kLevelsPerPage;
    *page = query.page < 1 ? 1 : query.page > *pageCount ? *pageCount : query.page;
    rows.clear();
    int first = (*page - 1) * kLevelsPerPage;
    for (int i = first; i < total && i < first + kLevelsPerPage; ++i)
        rows.push_back({(int)matches.integer(i, 0), levelRating((int)matches.integer(i, 1), (int)matches.integer(i, 2)),
                        matches.text(i, 3), matches.text(i, 4)});
    return true;
}

bool pgQueryLevels(PgPool *pool, const LevelQuery &query, std::vector<LevelRow> &rows, int *page, int *pageCount)
{
    PgConnection c(*pool);
    if (!c.db) return false;
    // Newest-first title searches take the single-query path; every other list counts first and
    // then fetches only one page.
    if (!query.levelId && !query.title.empty() && query.option == kListNewest)
        return pgSearchNewest(c.db, query, rows, page, pageCount);
    std::vector<std::string> params;
    // Appends a value and returns its placeholder, so placeholders are numbered in the order the
    // clauses are built; the same params then serve both the count and the list query.
    auto param = [&](const std::string &value) {
        params.push_back(value);
        return "$" + std::to_string(params.size());
    };
    bool byId = query.levelId != 0;
    bool byAuthor = !byId && query.option == kListByAuthor;
    bool search = !byId && !query.title.empty();
    std::string where = " WHERE TRUE";
    if (byId) where += " AND id = " + param(std::to_string(query.levelId));
    if (byAuthor) where += " AND author = " + param(query.byWhom);
    if (search) where += " AND lower(title) LIKE lower(" + param(likePattern(query.title)) + ")";
    // Whole lists take their count from level_counts; a search counts its
    // matches, but never past searchPageCap pages.
    Result count;
    // A single id or a title search counts real matches, capped like pgSearchNewest; whole lists
    // read the kept total instead of counting rows.
    if (byId || search)
        run(count, c.db,
            "SELECT COUNT(*) FROM (SELECT 1 FROM levels" + where + " LIMIT " +
                std::to_string(searchPageCap(query.page) * kLevelsPerPage) + ") AS matches",
            params);
    else
        run(count, c.db, "SELECT total FROM level_counts WHERE author = $1", {byAuthor ? query.byWhom : "*"});
    if (!count.ok()) return false;
    int64_t total = count.rows() == 1 ? count.integer(0, 0) : 0;
    *pageCount = total <= 0 ? 1 : (int)((total + kLevelsPerPage - 1) / kLevelsPerPage);
    *page = query.page < 1 ? 1 : query.page > *pageCount ? *pageCount : query.page;
    // Top-rated uses the same order as the levels_by_score index; ties fall back to more up votes,
    // then the newer level.
    std::string order = query.option == kListTopRated ? " ORDER BY score DESC, ups DESC, id DESC" : " ORDER BY id DESC";
    std::string limit = " LIMIT " + param(std::to_string(kLevelsPerPage));
    // Widened to 64 bits before multiplying so a large clamped page cannot overflow the offset.
    limit += " OFFSET " + param(std::to_string((int64_t)(*page - 1) * kLevelsPerPage));
    Result list;
    run(list, c.db, "SELECT id, ups, downs, title, author FROM levels" + where + order + limit, params);
    if (!list.ok()) return false;
    rows.clear();
    for (int i = 0; i < list.rows(); ++i)
        rows.push_back({(int)list.integer(i, 0), levelRating((int)list.integer(i, 1), (int)list.integer(i, 2)),
                        list.text(i, 3), list.text(i, 4)});
    return true;
}

AddOutcome pgAddLevel(PgPool *pool, const NewLevel &level, LevelWriter writer, void *context, int *id,
                      const NewRun *clearRun)
{
    PgConnection c(*pool);
    PgTransaction t(c.db);
    // The transaction-level advisory lock makes id assignment take turns across server processes
    // and is released at COMMIT or ROLLBACK.
    if (!t.ok() || !runOk(c.db, "SELECT pg_advisory_xact_lock(" + std::to_string(kAddLevelLock) + ")"))
        return kAddFailed;
    std::string author = std::to_string(level.authorId);
    Result same, others, next;
    // Same author with the same title and cells: the level is a repeat, and leaving rolls back the
    // empty transaction.
    run(same, c.db, "SELECT 1 FROM levels WHERE author_id = $1 AND digest = $2", {author, level.digest});
    if (same.rows()) return kAddRepeated;
    // The same cells stored by a different author block the upload; the same author may reuse a
    // map under another title.
    run(others, c.db, "SELECT 1 FROM levels WHERE map_digest = $1 AND author_id <> $2", {level.mapDigest, author});
    if (others.rows()) return kAddOthersMap;
    // The first level gets kFirstLevelId (10000); later ones get one more than the highest id,
    // which the advisory lock keeps unique.
    run(next, c.db, "SELECT COALESCE(MAX(id) + 1, $1) FROM levels", {std::to_string(kFirstLevelId)});
    if (!same.ok() || !others.ok() || next.rows() != 1) return kAddFailed;
    *id = (int)next.integer(0, 0);
    std::string bytes;
    // The writer sees the final id before the row exists; refusing rolls everything back.
    if (!writer(context, *id, bytes)) return kAddFailed;
    Result insert;
    run(insert, c.db,
        "INSERT INTO levels(id, title, author, author_id, digest, map_digest, created, data)"
        " VALUES($1, $2, $3, $4, $5, $6, $7, $8)",
        {std::to_string(*id), level.title, level.author, author, level.digest, level.mapDigest,
         std::to_string(level.created), bytes},
        8);
    // Counts the level for its author and for the '*' total that whole-list queries read, both in
    // this transaction.
    bool counted = runOk(c.db,
                         "INSERT INTO level_counts VALUES($1, 1), ('*', 1)"
                         " ON CONFLICT(author) DO UPDATE SET total = level_counts.total + 1",
                         {level.author});
    // The level row, the counts and the optional clear run commit together; any failure rolls back
    // all of them.
    if (!insert.ok() || !counted || (clearRun && !pgInsertRun(c.db, *clearRun, *id)) || !t.commit()) return kAddFailed;
    return kAddStored;
}

// New titles wait in the trigram index's pending list, which every search
// reads whole: fold it into the index, and let the planner see the table
// as it is now.
bool pgTidyTitleIndex(PgPool *pool)
{
    PgConnection c(*pool);
    // Folds pending titles into the trigram index, then refreshes planner statistics; both must
    // succeed for true.
    return c.db && runOk(c.db, "SELECT gin_clean_pending_list('levels_by_title')") && runOk(c.db, "ANALYZE levels");
}

bool pgLevelBytes(PgPool *pool, int levelId, std::string &bytes)
{
    PgConnection c(*pool);
    if (!c.db) return false;
    Result find;
    // Asks for a binary result so the bytea column arrives as raw bytes instead of escaped text.
    run(find, c.db, "SELECT data FROM levels WHERE id = $1", {std::to_string(levelId)}, 0, true);
    if (find.rows() != 1) return false;
    bytes = find.text(0, 0);
    return true;
}

VoteOutcome pgVoteLevel(PgPool *pool, int levelId, int userId, char value)
{
    PgConnection c(*pool);
    PgTransaction t(c.db);
    if (!t.ok()) return kVoteRejected;
    std::string level = std::to_string(levelId), user = std::to_string(userId);
    Result author;
    // FOR UPDATE locks the level row, so concurrent votes on one level run one after another and
    // the counters stay in step with the votes table.
    run(author, c.db, "SELECT author_id FROM levels WHERE id = $1 FOR UPDATE", {level});
    // Authors do not rate their own levels.
    if (author.rows() != 1 || author.integer(0, 0) == userId) return kVoteRejected;
    Result insert;
    // The primary key on (level_id, user_id) makes a second vote by the same user insert nothing;
    // any value other than '+' is stored as a down vote.
    run(insert, c.db, "INSERT INTO votes VALUES($1, $2, $3) ON CONFLICT DO NOTHING",
        {level, user, value == '+' ? "1" : "-1"});
    if (!insert.ok()) return kVoteRejected;
    if (insert.changed() == 0) return kVoteRepeated;
    std::string column = value == '+' ? "ups" : "downs";
    // The column name comes only from the two literals above, never from input.
    if (!runOk(c.db, "UPDATE levels SET " + column + " = " + column + " + 1 WHERE id = $1", {level}) ||
        !runOk(c.db, "UPDATE levels SET score = (ups + 1) * 1000 / (ups + downs + 2) WHERE id = $1", {level}) ||
        !t.commit())
        return kVoteRejected;
    return kVoteCounted;
}

namespace {

// Counts the runs that sort ahead of `entry` in board order (fewer frames, then higher score, then
// lower id) and adds one; 0 on failure.
int pgBoardRank(PGconn *db, int levelId, const BoardRun &entry)
{
    Result ahead;
    run(ahead, db,
        "SELECT COUNT(*) FROM runs WHERE level_id = $1 AND (frames < $2 OR (frames = $2 AND"
        " (score > $3 OR (score = $3 AND id < $4))))",
        {std::to_string(levelId), std::to_string(entry.frames), std::to_string(entry.score), std::to_string(entry.id)});
    return ahead.rows() == 1 ? (int)ahead.integer(0, 0) + 1 : 0;
}

// Expects columns in the order id, player name, frames, elapsed_ms, score, as every board query
// here selects them.
BoardRun boardRow(const Result &result, int row)
{
    return {(int)result.integer(row, 0), result.text(row, 1), (int)result.integer(row, 2), (int)result.integer(row, 3),
            (int)result.integer(row, 4)};
}

}  // namespace

RunOutcome pgAddRun(PgPool *pool, const NewRun &newRun, int *rank)
{
    PgConnection c(*pool);
    PgTransaction t(c.db);
    if (!t.ok()) return kRunFailed;
    std::string level = std::to_string(newRun.levelId), user = std::to_string(newRun.userId);
    Result exists, kept;
    run(exists, c.db, "SELECT 1 FROM levels WHERE id = $1", {level});
    if (!exists.ok()) return kRunFailed;
    // A missing level is told apart from a failed query before any lock is taken.
    if (exists.rows() != 1) return kRunNoLevel;
    // Two submissions of one player on one level take turns from here on.
    if (!runOk(c.db, "SELECT pg_advisory_xact_lock($1::int, $2::int)", {level, user})) return kRunFailed;
    // The empty string fills the name column so boardRow can read this result; the name is not
    // needed here.
    run(kept, c.db, "SELECT id, '', frames, elapsed_ms, score FROM runs WHERE level_id = $1 AND user_id = $2",
        {level, user});
    if (!kept.ok()) return kRunFailed;
    if (kept.rows() == 1) {
        BoardRun old = boardRow(kept, 0);
        if (!runBeats(newRun.frames, newRun.score, old.frames, old.score)) {
            *rank = pgBoardRank(c.db, newRun.levelId, old);
            return kRunNotBetter;
        }
    }
    // The old best is deleted before inserting because the runs table allows one row per player
    // and level.
    if (!runOk(c.db, "DELETE FROM runs WHERE level_id = $1 AND user_id = $2", {level, user})) return kRunFailed;
    BoardRun mine;
    mine.id = pgInsertRun(c.db, newRun, newRun.levelId);
    if (!mine.id) return kRunFailed;
    mine.frames = newRun.frames;
    mine.score = newRun.score;
    *rank = pgBoardRank(c.db, newRun.levelId, mine);
    return t.commit() ? kRunKept : kRunFailed;
}

bool pgLevelBoard(PgPool *pool, int levelId, int userId, std::vector<BoardRun> &top, BoardRun *own, int *ownRank)
{
    PgConnection c(*pool);
    // One snapshot for the board and the player's rank.
    PgTransaction t(c.db);
    // SET TRANSACTION must come before any query in the transaction, so it directly follows BEGIN.
    if (!t.ok() || !runOk(c.db, "SET TRANSACTION ISOLATION LEVEL REPEATABLE READ")) return false;
    std::string level = std::to_string(levelId);
    Result list, mine;
    run(list, c.db,
        "SELECT runs.id, users.name, frames, elapsed_ms, score FROM runs JOIN users ON users.id = runs.user_id"
        " WHERE level_id = $1 ORDER BY frames, score DESC, runs.id LIMIT $2",
        {level, std::to_string(kBoardSize)});
    run(mine, c.db,
        "SELECT runs.id, users.name, frames, elapsed_ms, score FROM runs JOIN users ON users.id = runs.user_id"
        " WHERE level_id = $1 AND user_id = $2",
        {level, std::to_string(userId)});
    if (!list.ok() || !mine.ok()) return false;
    top.clear();
    for (int i = 0; i < list.rows(); ++i) top.push_back(boardRow(list, i));
    *own = BoardRun();
    *ownRank = 0;
    if (mine.rows() == 1) {
        *own = boardRow(mine, 0);
        *ownRank = pgBoardRank(c.db, levelId, *own);
    }
    // The transaction only read, so the commit just ends the snapshot; its result becomes the
    // return value.
    return t.commit();
}

bool pgRunBytes(PgPool *pool, int runId, std::string &bytes)
{
    PgConnection c(*pool);
    if (!c.db) return false;
    Result find;
    // A binary result, as in pgLevelBytes, so the replay file comes back byte for byte.
    run(find, c.db, "SELECT data FROM runs WHERE id = $1", {std::to_string(runId)}, 0, true);
    if (find.rows() != 1) return false;
    bytes = find.text(0, 0);
    return true;
}
