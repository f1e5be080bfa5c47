#include "LevelStore.h"

#include <sodium.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

const char *const kSchema =
    "PRAGMA journal_mode=WAL;"
    "CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL,"
    " hash TEXT NOT NULL, failures INTEGER NOT NULL DEFAULT 0, locked_until INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS sessions(token TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
    " created INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS levels(id INTEGER PRIMARY KEY, title TEXT NOT NULL, author TEXT NOT NULL,"
    " author_id INTEGER NOT NULL, digest TEXT NOT NULL, created INTEGER NOT NULL,"
    " ups INTEGER NOT NULL DEFAULT 0, downs INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS votes(level_id INTEGER NOT NULL, user_id INTEGER NOT NULL,"
    " value INTEGER NOT NULL, PRIMARY KEY(level_id, user_id));";

const char *const kRatingExpr = "(CASE WHEN ups + downs > 0 THEN ups * 100 / (ups + downs) ELSE 0 END)";

// A prepared statement released on scope exit.
struct Statement {
    sqlite3_stmt *stmt = nullptr;
    Statement(sqlite3 *db, const std::string &sql)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            fprintf(stderr, "quillo-server: SQL error: %s\n", sqlite3_errmsg(db));
            stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    void bind(int index, int64_t value) { sqlite3_bind_int64(stmt, index, value); }
    void bind(int index, const std::string &text)
    {
        sqlite3_bind_text(stmt, index, text.data(), (int)text.size(), SQLITE_TRANSIENT);
    }
    bool row() { return stmt && sqlite3_step(stmt) == SQLITE_ROW; }
    bool run() { return stmt && sqlite3_step(stmt) == SQLITE_DONE; }
    int64_t integer(int column) { return sqlite3_column_int64(stmt, column); }
    std::string text(int column)
    {
        const unsigned char *value = sqlite3_column_text(stmt, column);
        return value ? std::string((const char *)value, sqlite3_column_bytes(stmt, column)) : std::string();
    }
};

bool execute(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    fprintf(stderr, "quillo-server: SQL error: %s\n", message ? message : "?");
    sqlite3_free(message);
    return false;
}

std::string likePattern(const std::string &text)
{
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

int createUser(LevelStore &store, const std::string &name, const std::string &password)
{
    char hash[crypto_pwhash_STRBYTES];
    unsigned long long ops = store.cheapHashes ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    size_t memory = store.cheapHashes ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(hash, password.data(), password.size(), ops, memory) != 0)
        return 0;
    Statement insert(store.db, "INSERT INTO users(name, hash) VALUES(?, ?)");
    insert.bind(1, name);
    insert.bind(2, std::string(hash));
    return insert.run() ? (int)sqlite3_last_insert_rowid(store.db) : 0;
}

void setFailures(LevelStore &store, int userId, int failures, int64_t lockedUntil)
{
    Statement update(store.db, "UPDATE users SET failures = ?, locked_until = ? WHERE id = ?");
    update.bind(1, failures);
    update.bind(2, lockedUntil);
    update.bind(3, userId);
    update.run();
}

}  // namespace

bool openStore(LevelStore &store, const char *path)
{
    if (sodium_init() < 0) return false;
    if (sqlite3_open(path, &store.db) != SQLITE_OK) {
        fprintf(stderr, "quillo-server: cannot open %s\n", path);
        closeStore(store);
        return false;
    }
    sqlite3_busy_timeout(store.db, 2000);
    if (!execute(store.db, kSchema)) {
        closeStore(store);
        return false;
    }
    return true;
}

void closeStore(LevelStore &store)
{
    sqlite3_close(store.db);
    store.db = nullptr;
}

LoginOutcome loginUser(LevelStore &store, const std::string &name, const std::string &password,
                       int64_t now, int *userId)
{
    Statement find(store.db, "SELECT id, hash, failures, locked_until FROM users WHERE name = ?");
    find.bind(1, name);
    if (!find.row()) {
        *userId = createUser(store, name, password);
        return *userId ? kLoginAccepted : kLoginInvalid;
    }
    int id = (int)find.integer(0);
    std::string hash = find.text(1);
    int failures = (int)find.integer(2);
    if (find.integer(3) > now) return kLoginCooldown;
    if (crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) != 0) {
        ++failures;
        bool lock = failures >= kMaxFailedLogins;
        setFailures(store, id, lock ? 0 : failures, lock ? now + kCooldownSeconds : 0);
        return lock ? kLoginCooldown : kLoginRefused;
    }
    if (failures) setFailures(store, id, 0, 0);
    *userId = id;
    return kLoginAccepted;
}

std::string createSession(LevelStore &store, int userId, int64_t now)
{
    unsigned char bytes[24];
    randombytes_buf(bytes, sizeof bytes);
    char token[sizeof bytes * 2 + 1];
    sodium_bin2hex(token, sizeof token, bytes, sizeof bytes);
    Statement insert(store.db, "INSERT INTO sessions(token, user_id, created) VALUES(?, ?, ?)");
    insert.bind(1, std::string(token));
    insert.bind(2, userId);
    insert.bind(3, now);
    return insert.run() ? std::string(token) : std::string();
}

int sessionUser(LevelStore &store, const std::string &token, int64_t now, std::string *name)
{
    if (token.empty()) return 0;
    Statement find(store.db, "SELECT users.id, users.name FROM sessions JOIN users ON users.id = sessions.user_id"
                             " WHERE sessions.token = ? AND sessions.created > ?");
    find.bind(1, token);
    find.bind(2, now - kSessionSeconds);
    if (!find.row()) return 0;
    if (name) *name = find.text(1);
    return (int)find.integer(0);
}

bool queryLevels(LevelStore &store, LevelQuery query, std::vector<LevelRow> &rows, int *page, int *pageCount)
{
    std::string where = " WHERE 1";
    if (query.levelId != 0) where += " AND id = ?1";
    else if (!query.title.empty()) where += " AND title LIKE ?2 ESCAPE '\\'";
    if (query.levelId == 0 && query.option == 3) where += " AND author = ?3";
    std::string order = query.option == 2 ? std::string(" ORDER BY ") + kRatingExpr + " DESC, ups DESC, id DESC"
                                          : " ORDER BY id DESC";
    auto bindAll = [&](Statement &s) {
        if (query.levelId != 0) s.bind(1, query.levelId);
        else if (!query.title.empty()) s.bind(2, likePattern(query.title));
        if (query.levelId == 0 && query.option == 3) s.bind(3, query.byWhom);
    };
    Statement count(store.db, "SELECT COUNT(*) FROM levels" + where);
    bindAll(count);
    if (!count.row()) return false;
    int64_t total = count.integer(0);
    *pageCount = total == 0 ? 1 : (int)((total + kLevelsPerPage - 1) / kLevelsPerPage);
    *page = query.page < 1 ? 1 : query.page > *pageCount ? *pageCount : query.page;
    Statement list(store.db, std::string("SELECT id, ") + kRatingExpr + ", title, author FROM levels" + where +
                                 order + " LIMIT ?4 OFFSET ?5");
    bindAll(list);
    list.bind(4, kLevelsPerPage);
    list.bind(5, (int64_t)(*page - 1) * kLevelsPerPage);
    rows.clear();
    while (list.row()) rows.push_back({(int)list.integer(0), (int)list.integer(1), list.text(2), list.text(3)});
    return true;
}

int addLevel(LevelStore &store, const std::string &title, const std::string &author, int authorId,
             const std::string &digest, int64_t now)
{
    Statement insert(store.db, "INSERT INTO levels(id, title, author, author_id, digest, created)"
                               " VALUES((SELECT COALESCE(MAX(id), ?1 - 1) + 1 FROM levels), ?2, ?3, ?4, ?5, ?6)");
    insert.bind(1, kFirstLevelId);
    insert.bind(2, title);
    insert.bind(3, author);
    insert.bind(4, authorId);
    insert.bind(5, digest);
    insert.bind(6, now);
    return insert.run() ? (int)sqlite3_last_insert_rowid(store.db) : 0;
}

void removeLevel(LevelStore &store, int levelId)
{
    Statement erase(store.db, "DELETE FROM levels WHERE id = ?");
    erase.bind(1, levelId);
    erase.run();
}

bool hasDigest(LevelStore &store, int authorId, const std::string &digest)
{
    Statement find(store.db, "SELECT 1 FROM levels WHERE author_id = ? AND digest = ?");
    find.bind(1, authorId);
    find.bind(2, digest);
    return find.row();
}

bool levelExists(LevelStore &store, int levelId)
{
    Statement find(store.db, "SELECT 1 FROM levels WHERE id = ?");
    find.bind(1, levelId);
    return find.row();
}

VoteOutcome voteLevel(LevelStore &store, int levelId, int userId, char value)
{
    if ((value != '+' && value != '-') || !levelExists(store, levelId)) return kVoteRejected;
    Statement insert(store.db, "INSERT OR IGNORE INTO votes(level_id, user_id, value) VALUES(?, ?, ?)");
    insert.bind(1, levelId);
    insert.bind(2, userId);
    insert.bind(3, value == '+' ? 1 : -1);
    if (!insert.run()) return kVoteRejected;
    if (sqlite3_changes(store.db) == 0) return kVoteRepeated;
    Statement update(store.db, value == '+' ? "UPDATE levels SET ups = ups + 1 WHERE id = ?"
                                            : "UPDATE levels SET downs = downs + 1 WHERE id = ?");
    update.bind(1, levelId);
    return update.run() ? kVoteCounted : kVoteRejected;
}
