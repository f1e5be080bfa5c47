// The HTTP side of the level server. Every answer's first byte is the one
// the game reads; the rest is ours (docs/protocol.md has the whole of it):
//   login    "0" + user id (4 bytes, little-endian) and a session cookie;
//            "1" wrong password; "2" unacceptable name or password;
//            "3" wait: too many wrong passwords from this address, or too
//            many logins or new accounts from it lately.
//            An unused name creates the account on its first login.
//   list     "0" and the binary page the online browser reads; "1" for a
//            request that cannot be answered.
//   download the level file; 404 for an unknown id.
//   upload   "0" + the new level id in decimal; else "1" + a reason byte:
//            u not logged in, k form key missing, s too large,
//            f not a readable level, p never finished by its author,
//            x already uploaded by this author, c the map is another
//            author's, o store failure.
//   vote     "0" counted, "1" already voted, "2" refused (not logged in,
//            unknown level, own level, value other than '+' or '-').
//   upload with a run   as upload, with the clear run re-simulated instead
//            of the beaten word; more reasons: v the run is no replay of
//            this level, t too many frames, n it does not finish the level
//            with every star, w wait (too many runs from this address).
//   submit run   "0" new best, "2" the player's best stays; then the rank,
//            and this run's frames, play time (ms) and score (4 bytes
//            each); else "1" + u, l unknown level, s, f, v, t, n, w, o.
//   board    "0", the top runs (id, player, frames, ms, score), then the
//            asking player's rank (0: none) and best run.
//   run download   the replay file; 404 for an unknown run.
// Game requests the HTTP layer refuses (too large, malformed) are answered
// with status 200 and these codes, since the game reads any other status as
// a failed transfer.
#include "LevelServer.h"

#include <dirent.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>

#include "AnswerCache.h"
#include "FormReader.h"
#include "LevelStore.h"
#include "RunVerify.h"
#include "Throttle.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/RTileSet.h"
#include "level/SpecialTiles.h"
#include "level/Validation.h"
#include "util/ByteStream.h"
#include "util/FileUtil.h"

struct LevelServer {
    explicit LevelServer(const ServerConfig &c)
        : config(c), logins(c.loginsPerHour, c.loginBurst), accounts(c.accountsPerHour, c.accountBurst),
          hashing(c.hashThreads > 0 ? c.hashThreads : std::max(1, (int)std::thread::hardware_concurrency())),
          answers(c.answerCacheEntries), runs(c.runsPerHour, c.runBurst)
    {
    }
    ServerConfig config;
    LevelStore store;
    RTileSet *tileset = nullptr;  // counts the stars of uploads
    GuardedHttpServer http;
    AddressBuckets logins;    // login tries per address
    AddressBuckets accounts;  // new accounts per address
    HashPool hashing;         // where password hashes run
    AnswerCache answers;      // list answers sent lately
    AddressBuckets runs;      // run checks per address
    std::atomic<int> storedLevels{0};  // by this process, for tidying the title index
    bool importing = false;            // a bulk import tidies once, at its end
    // A stop may come before serving has begun: it is remembered, and it
    // waits for serving to begin (the HTTP server ignores a stop before).
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> serving{false};  // inside runLevelServer
};

namespace {

const char *const kSessionCookie = "qsession";
const size_t kMaxText = 31;  // user names, passwords
const char *const kUploadKey = "kv gdi ktv.";
const int kHashWaitSeconds = 10;  // a login waits this long for its hash to start
const int kRefreshWaitSeconds = 1;  // and this long for a new hash of an old password (else it keeps the old)
const int kTidyEveryLevels = 100;  // uploads between two tidyings of the title index

const char *const kLoginPath = "/quillo/test_login.php";
const char *const kListPath = "/quillo/test_getlevels.php";
const char *const kDownloadPath = "/quillo/test_dl.php";
const char *const kUploadPath = "/quillo/test_lvlupload.php";
const char *const kVotePath = "/quillo/test_vote.php";
const char *const kHealthPath = "/quillo/health";
const char *const kUploadRunPath = "/quillo/upload_run.php";
const char *const kSubmitRunPath = "/quillo/submit_run.php";
const char *const kBoardPath = "/quillo/board.php";
const char *const kRunDownloadPath = "/quillo/run_dl.php";

// Answers of the game's requests (first bytes).
const char *const kLoginWrongPassword = "1";
const char *const kLoginUnacceptable = "2";
const char *const kLoginWait = "3";
const char *const kListRefused = "1";
const char *const kUploadNotLoggedIn = "1u";
const char *const kUploadNoKey = "1k";
const char *const kUploadTooLarge = "1s";
const char *const kUploadUnreadable = "1f";
const char *const kUploadNotBeaten = "1p";
const char *const kUploadRepeated = "1x";
const char *const kUploadOthersMap = "1c";
const char *const kUploadStoreFailed = "1o";
const char *const kVoteRefused = "2";
const char *const kAnswerRunUnreadable = "1v";
const char *const kAnswerRunTooLong = "1t";
const char *const kAnswerRunUnfinished = "1n";
const char *const kAnswerRunWait = "1w";
const char *const kAnswerRunNoLevel = "1l";
const char *const kRunKeptBest = "0";
const char *const kRunBestStays = "2";
const char *const kBoardRefused = "1";

// The list's form is read by our own reader: the HTTP library's is slow
// for a request this small and this frequent. The request's Content-Type
// moves to this header, so the library keeps the body as sent.
const char *const kRawFormType = "X-Quillo-Raw-Form";

// The list request's fields, in the order kListFields names them.
enum ListField { kFieldLevelId, kFieldTitle, kFieldOption, kFieldByWhom, kFieldPage, kListFieldCount };
const char *const kListFields[kListFieldCount] = {"LVL_ID", "TITLE", "OPTION", "BY_WHOM", "page"};

double secondsNow()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

std::string field(const httplib::Request &request, const char *name)
{
    if (request.has_file(name)) return request.get_file_value(name).content;
    if (request.has_param(name)) return request.get_param_value(name);
    return std::string();
}

// A decimal integer in [low, high], else `fallback`.
long number(const std::string &text, long low, long high, long fallback)
{
    if (text.empty() || text.size() > 12) return fallback;
    char *end = nullptr;
    errno = 0;
    long value = strtol(text.c_str(), &end, 10);
    if (errno || *end != 0 || value < low || value > high) return fallback;
    return value;
}

bool acceptableName(const std::string &name)
{
    if (name.empty() || name.size() > kMaxText) return false;
    for (unsigned char c : name)
        if (!isalnum(c) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

bool acceptablePassword(const std::string &password)
{
    if (password.empty() || password.size() > kMaxText) return false;
    for (unsigned char c : password)
        if (c < 32 || c == 127) return false;
    return true;
}

std::string sessionToken(const httplib::Request &request)
{
    std::string cookies = request.get_header_value("Cookie");
    std::string key = std::string(kSessionCookie) + "=";
    size_t at = 0;
    while ((at = cookies.find(key, at)) != std::string::npos) {
        if (at == 0 || cookies[at - 1] == ' ' || cookies[at - 1] == ';') {
            size_t start = at + key.size();
            size_t end = cookies.find(';', start);
            return cookies.substr(start, end == std::string::npos ? std::string::npos : end - start);
        }
        at += key.size();
    }
    return std::string();
}

// The address limits count against: the client's, or for a trusted proxy
// the one it names; an IPv6 client's /64 network.
std::string clientAddress(const LevelServer *server, const httplib::Request &request)
{
    const std::string &proxy = server->config.trustedProxy;
    if (!proxy.empty() && request.remote_addr == proxy && request.has_header("X-Real-IP"))
        return limitAddress(request.get_header_value("X-Real-IP").substr(0, 64));
    return limitAddress(request.remote_addr);
}

void putU32(std::string &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out += (char)((value >> (8 * i)) & 0xff);
}

// A text of the list: at most 31 bytes and its NUL.
void putText(std::string &out, const std::string &text)
{
    out += cutAtLetter(text, kMaxListText);
    out += '\0';
}

void answer(httplib::Response &response, const std::string &body)
{
    response.status = 200;
    response.set_content(body, "application/octet-stream");
}

// Runs a password hash in one of the bounded slots; false when no slot
// came free in time.
bool hashInSlot(LevelServer *server, const std::function<void()> &work, int waitSeconds = kHashWaitSeconds)
{
    return server->hashing.run(work, waitSeconds);
}

// The configured Argon2id cost (the cheapest for fuzzing).
unsigned long long hashPasses(const LevelServer *server)
{
    return server->config.cheapHashes ? crypto_pwhash_OPSLIMIT_MIN : (unsigned long long)server->config.hashPasses;
}

size_t hashMemory(const LevelServer *server)
{
    return server->config.cheapHashes ? crypto_pwhash_MEMLIMIT_MIN : (size_t)server->config.hashMemoryKiB * 1024;
}

// A new password hash at the configured cost; false when none was made.
bool makeHash(LevelServer *server, const std::string &password, char (&hash)[crypto_pwhash_STRBYTES],
              int waitSeconds = kHashWaitSeconds)
{
    int made = -1;
    hashInSlot(
        server,
        [&] {
            made = crypto_pwhash_str(hash, password.data(), password.size(), hashPasses(server), hashMemory(server));
        },
        waitSeconds);
    return made == 0;
}

// Creates the account on a first login; the new user's id or 0.
int createAccount(LevelServer *server, const std::string &name, const std::string &password)
{
    char hash[crypto_pwhash_STRBYTES];
    return makeHash(server, password, hash) ? createUser(server->store, name, hash) : 0;
}

// A stored hash of another cost than the configured one (an older
// server's, or before the setting changed) is made anew at the login that
// proved the password, so later logins cost what the operator chose; in a
// crowd of logins it waits for a later one.
void refreshHash(LevelServer *server, const UserRecord &user, const std::string &password)
{
    if (crypto_pwhash_str_needs_rehash(user.hash.c_str(), hashPasses(server), hashMemory(server)) == 0) return;
    char hash[crypto_pwhash_STRBYTES];
    if (makeHash(server, password, hash, kRefreshWaitSeconds)) replaceUserHash(server->store, user.id, user.hash, hash);
}

void handleLogin(LevelServer *server, const httplib::Request &request, httplib::Response &response)
{
    std::string name = field(request, "user_name");
    std::string password = field(request, "user_password");
    if (!acceptableName(name) || !acceptablePassword(password)) return answer(response, kLoginUnacceptable);
    std::string address = clientAddress(server, request);
    int64_t now = (int64_t)time(nullptr);
    if (!server->logins.take(address, secondsNow()) || loginLockedUntil(server->store, name, address) > now)
        return answer(response, kLoginWait);
    UserRecord user = findUser(server->store, name);
    if (!user.id) {
        if (!server->accounts.take(address, secondsNow())) return answer(response, kLoginWait);
        user.id = createAccount(server, name, password);
        // Taken by a login that raced this one: check against its password.
        if (!user.id)
            user = findUser(server->store, name);
        else
            user.hash.clear();
    }
    if (!user.id) return answer(response, kLoginUnacceptable);
    if (!user.hash.empty()) {
        int verified = -1;
        if (!hashInSlot(server, [&] {
                verified = crypto_pwhash_str_verify(user.hash.c_str(), password.data(), password.size());
            }))
            return answer(response, kLoginWait);
        if (verified != 0) {
            int64_t until = recordLoginFailure(server->store, name, address, now);
            return answer(response, until > now ? kLoginWait : kLoginWrongPassword);
        }
        clearLoginFailures(server->store, name, address);
        refreshHash(server, user, password);
    }
    std::string token = createSession(server->store, user.id, now);
    if (token.empty()) return answer(response, kLoginUnacceptable);
    response.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + token + "; Path=/quillo/; HttpOnly");
    std::string body = "0";
    putU32(body, (uint32_t)user.id);
    answer(response, body);
}

// Reads the list's fields from a body the HTTP library kept as sent, with
// the library's precedence between the body and the address's query (none
// for the quick path): a multipart body's field first, a url-encoded
// body's after the query's.
bool readListForm(const httplib::Request *request, std::string_view type, std::string_view body,
                  std::string (&fields)[kListFieldCount])
{
    FormReader form(kListFields, kListFieldCount);
    if (!form.read(type, body)) return false;
    bool bodyFirst = isMultipartForm(type);
    for (int i = 0; i < kListFieldCount; ++i) {
        bool query = request && request->has_param(kListFields[i]) && (!bodyFirst || !form.has(i));
        if (query)
            fields[i] = request->get_param_value(kListFields[i]);
        else
            fields[i].assign(form.value(i).data(), form.value(i).size());
    }
    return true;
}

// The list's answer to the fields as sent, into `body`.
void listAnswer(LevelServer *server, const std::string (&fields)[kListFieldCount], std::string &body)
{
    LevelQuery query;
    query.levelId = (int)number(fields[kFieldLevelId], 1, INT_MAX, 0);
    query.title = cutAtLetter(fields[kFieldTitle], 127);
    query.option = (int)number(fields[kFieldOption], kListNewest, kListByAuthor, kListNewest);
    query.byWhom = fields[kFieldByWhom].substr(0, 127);
    query.page = (int)number(fields[kFieldPage], 1, INT_MAX, 1);
    // The generation is read before the levels: an answer kept under it is
    // never older than the levels it stands for.
    std::string key;
    int64_t generation = -1;
    if (server->answers.enabled()) {
        key = listAnswerKey(query);
        generation = levelGeneration(server->store);
        // Straight into the answer: no copy in between.
        if (server->answers.find(key, generation, body)) return;
    }
    std::vector<LevelRow> rows;
    int page = 1, pageCount = 1;
    if (!queryLevels(server->store, query, rows, &page, &pageCount)) {
        body = kListRefused;
        return;
    }
    body = "0";
    body += '\n';
    putU32(body, (uint32_t)rows.size());
    body += '\n';
    putU32(body, (uint32_t)page);
    body += '\n';
    putU32(body, (uint32_t)pageCount);
    body += '\n';
    for (const LevelRow &row : rows) {
        putU32(body, (uint32_t)row.id);
        body += '\n';
        putText(body, row.title);
        putText(body, row.author);
        putU32(body, (uint32_t)row.rating);
        body += '\n';
    }
    server->answers.keep(key, generation, body);
}

void handleList(LevelServer *server, const httplib::Request &request, httplib::Response &response)
{
    std::string fields[kListFieldCount];
    auto raw = request.headers.find(kRawFormType);
    if (raw == request.headers.end()) {
        for (int i = 0; i < kListFieldCount; ++i) fields[i] = field(request, kListFields[i]);
    } else if (!readListForm(&request, raw->second, request.body, fields)) {
        return answer(response, kListRefused);
    }
    response.status = 200;
    listAnswer(server, fields, response.body);
    response.set_header("Content-Type", "application/octet-stream");
}

void handleDownload(LevelServer *server, const httplib::Request &request, httplib::Response &response)
{
    int id = (int)number(field(request, "id"), 1, INT_MAX, 0);
    std::string bytes;
    if (!id || !levelBytes(server->store, id, bytes)) {
        response.status = 404;
        response.set_content("1", "application/octet-stream");
        return;
    }
    answer(response, bytes);
}

std::string hexOf(crypto_generichash_state &state)
{
    unsigned char digest[16];
    crypto_generichash_final(&state, digest, sizeof digest);
    char hex[33];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

// Digest of a level's size and cells, after `prefix`.
std::string mapDigest(const Level &level, const std::string &prefix)
{
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, 16);
    crypto_generichash_update(&state, (const unsigned char *)prefix.data(), prefix.size());
    TileMap *map = level.map;
    int size[2] = {map->getWidth(), map->getHeight()};
    crypto_generichash_update(&state, (const unsigned char *)size, sizeof size);
    for (int row = 0; row < size[1]; ++row)
        for (int column = 0; column < size[0]; ++column) {
            unsigned char cell = map->getCell(column, row);
            crypto_generichash_update(&state, &cell, 1);
        }
    return hexOf(state);
}

// Reads an uploaded file with the game's own reader; false when it is not
// a level.
bool readUpload(const std::string &bytes, Level &level)
{
    ByteStream *stream = wrapStream(bytes.data(), (uint32_t)bytes.size());
    bool readable = stream && level.readLevel(stream);
    freeStream(stream);
    return readable;
}

// The level as the server hands it out: its new id, its author and the
// uploaded mark.
bool writeStoredLevel(void *context, int id, std::string &bytes)
{
    Level &level = *(Level *)context;
    level.levelId = id;
    level.uploaded = 1;
    ByteStream *stream = createStream(kMaxLevelUpload + 1024);
    bool ok = stream && level.writeLevel(stream);
    if (ok) bytes.assign((const char *)stream->data, stream->size);
    freeStream(stream);
    return ok;
}

// A level read from uploaded or stored bytes with the server's tileset
// (the level reader counts stars through the current tileset); null when
// the bytes are not a level.
std::unique_ptr<Level> readServerLevel(LevelServer *server, const std::string &bytes)
{
    RTileSet *previous = currentTileSet();
    setCurrentTileSet(server->tileset);
    std::unique_ptr<Level> level(new Level(0));
    setCurrentTileSet(previous);
    if (!readUpload(bytes, *level)) level.reset();
    return level;
}

// Each new level adds a part to the title index, and a search reads every
// part: every kTidyEveryLevels levels they are folded together again.
void noteLevelStored(LevelServer *server)
{
    if (server->importing || ++server->storedLevels % kTidyEveryLevels != 0) return;
    if (!tidyTitleIndex(server->store)) fprintf(stderr, "quillo-server: cannot tidy the title index\n");
}

// Stores a level that passed its checks for its author, with the author's
// verified clear on its board when there is one; the protocol's answer.
std::string keepUpload(LevelServer *server, Level &level, int userId, const std::string &author,
                       const NewRun *clearRun = nullptr)
{
    NewLevel entry;
    entry.title = level.title;
    entry.author = author;
    entry.authorId = userId;
    entry.digest = mapDigest(level, level.title + '\0');
    entry.mapDigest = mapDigest(level, std::string());
    entry.created = (int64_t)time(nullptr);
    level.authorId = userId;
    level.author = author;
    int id = 0;
    switch (addLevel(server->store, entry, writeStoredLevel, &level, &id, clearRun)) {
    case kAddStored:
        noteLevelStored(server);
        return "0" + std::to_string(id);
    case kAddRepeated:
        return kUploadRepeated;
    case kAddOthersMap:
        return kUploadOthersMap;
    default:
        return kUploadStoreFailed;
    }
}

// Checks and stores one level for its author; the protocol's answer.
std::string storeUpload(LevelServer *server, const std::string &bytes, int userId, const std::string &author)
{
    if (bytes.size() > (size_t)kMaxLevelUpload) return kUploadTooLarge;
    std::unique_ptr<Level> level = readServerLevel(server, bytes);
    if (!level) return kUploadUnreadable;
    // The editor writes 1 after a won play-test and uploads nothing else;
    // a level without a start and a finish cannot have been won.
    if (level->beaten != 1 || validateLevel(level->map) != kLevelPlayable) return kUploadNotBeaten;
    return keepUpload(server, *level, userId, author);
}

// The answer to a run that did not verify.
const char *runRefusal(RunVerdict verdict)
{
    switch (verdict) {
    case kRunTooLong:
        return kAnswerRunTooLong;
    case kRunUnfinished:
        return kAnswerRunUnfinished;
    default:
        return kAnswerRunUnreadable;
    }
}

void handleUpload(LevelServer *server, const httplib::Request &request, httplib::Response &response)
{
    std::string author;
    int userId = sessionUser(server->store, sessionToken(request), (int64_t)time(nullptr), &author);
    if (!userId) return answer(response, kUploadNotLoggedIn);
    if (field(request, "Smola") != kUploadKey) return answer(response, kUploadNoKey);
    if (!request.has_file("LEVEL")) return answer(response, kUploadUnreadable);
    answer(response, storeUpload(server, request.get_file_value("LEVEL").content, userId, author));
}

void handleVote(LevelServer *server, const httplib::Request &request, httplib::Response &response)
{
    int userId = sessionUser(server->store, sessionToken(request), (int64_t)time(nullptr), nullptr);
    std::string value = field(request, "submit");
    int id = (int)number(field(request, "id"), 1, INT_MAX, 0);
    if (!userId || field(request, "action") != "vote" || value.size() != 1 || !id)
        return answer(response, kVoteRefused);
    answer(response, std::string(1, (char)('0' + voteLevel(server->store, id, userId, value[0]))));
}

void handleUploadRun(LevelServer *server, const httplib::Request &request, httplib::Response &response)
{
    std::string author;
    int userId = sessionUser(server->store, sessionToken(request), (int64_t)time(nullptr), &author);
    if (!userId) return answer(response, kUploadNotLoggedIn);
    if (field(request, "Smola") != kUploadKey) return answer(response, kUploadNoKey);
    std::string bytes = field(request, "LEVEL"), run = field(request, "RUN");
    if (bytes.size() > (size_t)kMaxLevelUpload || run.size() > (size_t)kMaxRunUpload)
        return answer(response, kUploadTooLarge);
    if (!request.has_file("LEVEL") || run.empty()) return answer(response, kUploadUnreadable);
    std::unique_ptr<Level> level = readServerLevel(server, bytes);
    if (!level) return answer(response, kUploadUnreadable);
    if (validateLevel(level->map) != kLevelPlayable) return answer(response, kUploadNotBeaten);
    if (!server->runs.take(clientAddress(server, request), secondsNow())) return answer(response, kAnswerRunWait);
    // The run is the proof; the file's beaten word is not.
    RunResult result;
    RunVerdict verdict = verifyRun(*level, *server->tileset, run, server->config.runFrameCap, &result);
    if (verdict != kRunVerified) return answer(response, runRefusal(verdict));
    level->beaten = 1;
    NewRun clear = {0, userId, result.frames, result.elapsedMs, result.score, (int64_t)time(nullptr), run};
    answer(response, keepUpload(server, *level, userId, author, &clear));
}

// "0" or "2", the rank and what the run was verified at.
std::string runAnswer(const char *said, int rank, const RunResult &result)
{
    std::string body = said;
    putU32(body, (uint32_t)rank);
    putU32(body, (uint32_t)result.frames);
    putU32(body, (uint32_t)result.elapsedMs);
    putU32(body, (uint32_t)result.score);
    return body;
}

void handleSubmitRun(LevelServer *server, const httplib::Request &request, httplib::Response &response)
{
    int userId = sessionUser(server->store, sessionToken(request), (int64_t)time(nullptr), nullptr);
    if (!userId) return answer(response, kUploadNotLoggedIn);
    int levelId = (int)number(field(request, "id"), 1, INT_MAX, 0);
    std::string run = field(request, "RUN");
    if (run.size() > (size_t)kMaxRunUpload) return answer(response, kUploadTooLarge);
    if (!levelId || run.empty()) return answer(response, kUploadUnreadable);
    std::string bytes;
    if (!levelBytes(server->store, levelId, bytes)) return answer(response, kAnswerRunNoLevel);
    std::unique_ptr<Level> level = readServerLevel(server, bytes);
    if (!level) return answer(response, kUploadStoreFailed);
    if (!server->runs.take(clientAddress(server, request), secondsNow())) return answer(response, kAnswerRunWait);
    RunResult result;
    RunVerdict verdict = verifyRun(*level, *server->tileset, run, server->config.runFrameCap, &result);
    if (verdict != kRunVerified) return answer(response, runRefusal(verdict));
    NewRun entry = {levelId, userId, result.frames, result.elapsedMs, result.score, (int64_t)time(nullptr), run};
    int rank = 0;
    switch (addRun(server->store, entry, &rank)) {
    case kRunKept:
        return answer(response, runAnswer(kRunKeptBest, rank, result));
    case kRunNotBetter:
        return answer(response, runAnswer(kRunBestStays, rank, result));
    case kRunNoLevel:
        return answer(response, kAnswerRunNoLevel);
    default:
        return answer(response, kUploadStoreFailed);
    }
}

void putRun(std::string &out, const BoardRun &run)
{
    putU32(out, (uint32_t)run.id);
    putU32(out, (uint32_t)run.frames);
    putU32(out, (uint32_t)run.elapsedMs);
    putU32(out, (uint32_t)run.score);
}

void handleBoard(LevelServer *server, const httplib::Request &request, httplib::Response &response)
{
    int levelId = (int)number(field(request, "id"), 1, INT_MAX, 0);
    if (!levelId) return answer(response, kBoardRefused);
    // Anyone may read a board; a logged-in player also learns their rank.
    int userId = sessionUser(server->store, sessionToken(request), (int64_t)time(nullptr), nullptr);
    std::vector<BoardRun> top;
    BoardRun own;
    int ownRank = 0;
    if (!levelBoard(server->store, levelId, userId, top, &own, &ownRank)) return answer(response, kBoardRefused);
    std::string body = "0";
    putU32(body, (uint32_t)top.size());
    for (const BoardRun &run : top) {
        putText(body, run.player);
        putRun(body, run);
    }
    putU32(body, (uint32_t)ownRank);
    putRun(body, own);
    answer(response, body);
}

void handleRunDownload(LevelServer *server, const httplib::Request &request, httplib::Response &response)
{
    int id = (int)number(field(request, "run"), 1, INT_MAX, 0);
    std::string bytes;
    if (!id || !runBytes(server->store, id, bytes)) {
        response.status = 404;
        response.set_content("1", "application/octet-stream");
        return;
    }
    answer(response, bytes);
}

void handleHealth(LevelServer *server, const httplib::Request &, httplib::Response &response)
{
    bool healthy = storeHealthy(server->store);
    response.status = healthy ? 200 : 503;
    response.set_content(healthy ? "ok\n" : "database unavailable\n", "text/plain");
}

typedef void (*Handler)(LevelServer *, const httplib::Request &, httplib::Response &);

struct Route {
    const char *path;
    Handler handler;
    const char *refusal;  // the answer to a request the HTTP layer refused
};

// The list first: the HTTP library tries the paths in this order, and most
// requests are lists.
const Route kRoutes[] = {
    {kListPath, handleList, kListRefused},
    {kLoginPath, handleLogin, kLoginUnacceptable},
    {kDownloadPath, handleDownload, nullptr},
    {kUploadPath, handleUpload, kUploadUnreadable},
    {kVotePath, handleVote, kVoteRefused},
    {kUploadRunPath, handleUploadRun, kUploadUnreadable},
    {kSubmitRunPath, handleSubmitRun, kUploadUnreadable},
    {kBoardPath, handleBoard, kBoardRefused},
    {kRunDownloadPath, handleRunDownload, nullptr},
};

const Route *findRoute(const std::string &path)
{
    for (const Route &route : kRoutes)
        if (path == route.path) return &route;
    return nullptr;
}

// A game request the HTTP layer refused (too large, malformed form) gets
// the request's own refusal, with status 200 so the game reads it.
httplib::Server::HandlerResponse answerRefusal(const httplib::Request &request, httplib::Response &response)
{
    const Route *route = request.method == "POST" ? findRoute(request.path) : nullptr;
    bool tooLarge = response.status == 413 || GuardedHttpServer::requestTooLarge();
    if (response.status == 413) GuardedHttpServer::markRequestTooLarge();
    if (!route || !route->refusal) return httplib::Server::HandlerResponse::Unhandled;
    bool upload =
        route->handler == handleUpload || route->handler == handleUploadRun || route->handler == handleSubmitRun;
    answer(response, upload && tooLarge ? kUploadTooLarge : route->refusal);
    return httplib::Server::HandlerResponse::Handled;
}

// One file of a bulk import, stored for the author its file names.
std::string importOne(LevelServer *server, const std::string &bytes)
{
    RTileSet *previous = currentTileSet();
    setCurrentTileSet(server->tileset);
    std::unique_ptr<Level> level(new Level(0));
    setCurrentTileSet(previous);
    if (bytes.size() > (size_t)kMaxLevelUpload) return kUploadTooLarge;
    if (!readUpload(bytes, *level) || !acceptableName(level->author)) return kUploadUnreadable;
    UserRecord user = findUser(server->store, level->author);
    if (!user.id) user.id = createUser(server->store, level->author, kUnusableHash);
    if (!user.id) return kUploadStoreFailed;
    return storeUpload(server, bytes, user.id, level->author);
}

// Levels an older server stored have no map digest yet: without one, a
// copy of their map by another author would not be noticed.
void fillMapDigests(LevelServer *server)
{
    for (int id : levelsWithoutMapDigest(server->store)) {
        std::string bytes;
        RTileSet *previous = currentTileSet();
        setCurrentTileSet(server->tileset);
        std::unique_ptr<Level> level(new Level(0));
        setCurrentTileSet(previous);
        if (levelBytes(server->store, id, bytes) && readUpload(bytes, *level))
            setMapDigest(server->store, id, mapDigest(*level, std::string()));
    }
}

RTileSet *loadServerTileSet(const ServerConfig &config)
{
    std::string path = config.tilesetPath;
    struct stat info;
    if (path.empty()) path = config.dataDir + "/tileset.xml";
    if (stat(path.c_str(), &info) != 0) path = QUILLO_SOURCE_DIR "/assets/tileset.xml";
    RTileSet *tileset = new RTileSet();
    if (!tileset->loadFromFile(path.c_str()) || !initSpecialTiles(tileset)) {
        fprintf(stderr, "quillo-server: cannot use the tileset %s\n", path.c_str());
        delete tileset;
        return nullptr;
    }
    return tileset;
}

// "time address method path status bytes": the form fields (names,
// passwords, sessions) are never printed; what the client chose comes
// escaped (escapeForLog).
void logLine(const std::string &address, const std::string &method, const std::string &path, int status,
             size_t bytes)
{
    // The time's text changes once a second: made once a second per thread.
    thread_local time_t shown = -1;
    thread_local char when[32];
    time_t now = time(nullptr);
    if (now != shown) {
        struct tm local;
        strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", localtime_r(&now, &local));
        shown = now;
    }
    thread_local std::string line;
    line.assign(when);
    line += ' ';
    line += address;
    line += ' ';
    line += method;
    line += ' ';
    line += path;
    line += ' ';
    line += std::to_string(status);
    line += ' ';
    line += std::to_string(bytes);
    line += '\n';
    // One write call, past stdio: threads do not queue for the stream's
    // lock, and a line this short goes out whole.
    for (size_t sent = 0; sent < line.size();) {
        ssize_t n = write(STDOUT_FILENO, line.data() + sent, line.size() - sent);
        if (n > 0)
            sent += (size_t)n;
        else if (n == 0 || errno != EINTR)
            break;
    }
}

void logRequest(const httplib::Request &request, const httplib::Response &response)
{
    logLine(request.remote_addr, escapeForLog(request.method), escapeForLog(request.path), response.status,
            response.body.size());
}

// A list request the connection loop read itself: answered as handleList
// answers it through the library, and logged the same.
bool answerListQuickly(LevelServer *server, const QuickRequest &request, const std::string &remoteIp,
                       std::string &body)
{
    static const std::string method = "POST", path = escapeForLog(kListPath);
    std::string fields[kListFieldCount];
    if (readListForm(nullptr, request.contentType, request.body, fields))
        listAnswer(server, fields, body);
    else
        body = kListRefused;
    if (server->config.logRequests) logLine(remoteIp, method, path, 200, body.size());
    return true;
}

}  // namespace

std::string cutAtLetter(const std::string &text, size_t bytes)
{
    if (text.size() <= bytes) return text;
    size_t end = bytes;
    while (end > 0 && ((unsigned char)text[end] & 0xc0) == 0x80) --end;
    return text.substr(0, end);
}

std::string escapeForLog(const std::string &text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c >= 0x7f || c == '\\') {
            char code[5];
            snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        } else {
            out += (char)c;
        }
    }
    return out;
}

void keepListFormRaw(httplib::Request &request)
{
    // A client's own header of that name would pass for the form's type.
    request.headers.erase(kRawFormType);
    if (request.method != "POST" || request.path != kListPath) return;
    std::string type = request.get_header_value("Content-Type");
    request.headers.erase("Content-Type");  // every one of them
    request.headers.emplace(kRawFormType, type);
}

LevelStore &levelServerStore(LevelServer *server) { return server->store; }

AnswerCache &levelServerAnswers(LevelServer *server) { return server->answers; }

int levelServerConnections(LevelServer *server, const std::string &address)
{
    return server->http.openConnections(limitAddress(address));
}

void serveLevelRequest(LevelServer *server, const httplib::Request &request, httplib::Response &response)
{
    if (request.path == kHealthPath) return handleHealth(server, request, response);
    const Route *route = findRoute(request.path);
    if (!route) {
        response.status = 404;
        return;
    }
    route->handler(server, request, response);
}

LevelServer *createLevelServer(const ServerConfig &config)
{
    LevelServer *server = new LevelServer(config);
    std::string db = config.dbPath.empty() ? config.dataDir + "/quillo.db" : config.dbPath;
    bool ok = makeDirectory(config.dataDir.c_str());
    if (!ok) fprintf(stderr, "quillo-server: cannot create %s\n", config.dataDir.c_str());
    ok = ok && openStore(server->store, db.c_str(), config.dataDir + "/levels");
    ok = ok && (server->tileset = loadServerTileSet(config)) != nullptr;
    if (ok) fillMapDigests(server);
    if (!ok) {
        destroyLevelServer(server);
        return nullptr;
    }
    ConnectionLimits limits = config.limits;
    limits.maxRequestBytes = kMaxRequestBytes;
    server->http.setLimits(limits);
    server->http.set_payload_max_length(kMaxRequestBytes);
    server->http.set_error_handler(httplib::Server::HandlerWithResponse(answerRefusal));
    if (config.logRequests) server->http.set_logger(logRequest);
    server->http.setRequestSetup(keepListFormRaw);
    if (config.quickLists)
        server->http.setQuickAnswer(kListPath, [server](const QuickRequest &request, const std::string &remoteIp,
                                                        std::string &body) {
            return answerListQuickly(server, request, remoteIp, body);
        });
    auto serve = [server](const httplib::Request &request, httplib::Response &response) {
        serveLevelRequest(server, request, response);
    };
    for (const Route &route : kRoutes) server->http.Post(route.path, serve);
    server->http.Get(kHealthPath, serve);
    return server;
}

int bindLevelServer(LevelServer *server)
{
    const ServerConfig &config = server->config;
    int port = config.port;
    if (port == 0)
        port = server->http.bind_to_any_port(config.host);
    else if (!server->http.bind_to_port(config.host, port))
        port = -1;
    if (port > 0 && !server->http.raiseBacklog()) fprintf(stderr, "quillo-server: listen backlog not raised\n");
    return port;
}

bool runLevelServer(LevelServer *server)
{
    server->serving = true;
    bool ok = server->stopRequested || server->http.listen_after_bind();
    server->serving = false;
    return ok;
}

void stopLevelServer(LevelServer *server)
{
    server->stopRequested = true;
    while (server->serving && !server->http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server->http.stop();
}

void destroyLevelServer(LevelServer *server)
{
    if (!server) return;
    closeStore(server->store);
    delete server->tileset;
    delete server;
}

int importLevels(LevelServer *server, const std::string &folder, int *refused)
{
    *refused = 0;
    DIR *dir = opendir(folder.c_str());
    if (!dir) {
        fprintf(stderr, "quillo-server: cannot read %s\n", folder.c_str());
        return 0;
    }
    int stored = 0;
    server->importing = true;
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".qlv") != 0) continue;
        std::string bytes, answerText = kUploadUnreadable;
        FILE *file = fopen((folder + "/" + name).c_str(), "rb");
        if (file) {
            bytes.resize(kMaxLevelUpload + 1);
            bytes.resize(fread(&bytes[0], 1, bytes.size(), file));
            fclose(file);
            answerText = importOne(server, bytes);
        }
        if (answerText[0] == '0')
            ++stored;
        else {
            ++*refused;
            fprintf(stderr, "quillo-server: %s refused (%s)\n", escapeForLog(name).c_str(), answerText.c_str());
        }
    }
    closedir(dir);
    server->importing = false;
    if (stored > 0 && !tidyTitleIndex(server->store)) fprintf(stderr, "quillo-server: cannot tidy the title index\n");
    return stored;
}
