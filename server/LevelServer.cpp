// The HTTP side of the level server. Every answer's first byte is the one
// the game reads; the rest is ours:
//   login    "0" + user id (4 bytes, little-endian) and a session cookie;
//            "1" wrong password; "2" unacceptable name or password;
//            "3" cool-down after repeated wrong passwords.
//            An unused name creates the account on its first login.
//   list     "0" and the binary page the online browser reads; "1" for a
//            request that cannot be answered.
//   download the level file; 404 for an unknown id.
//   upload   "0" + the new level id in decimal; else "1" + a reason byte:
//            u not logged in, k form key missing, s file too large,
//            f not a readable level, p never finished by its author,
//            x already uploaded by this author, o store failure.
//   vote     "0" counted, "1" already voted, "2" refused (not logged in,
//            unknown level, value other than '+' or '-').
#include "LevelServer.h"

#include <httplib.h>
#include <sodium.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "LevelStore.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/RTileSet.h"
#include "level/SpecialTiles.h"
#include "util/ByteStream.h"
#include "util/FileUtil.h"

struct LevelServer {
    ServerConfig config;
    LevelStore store;
    RTileSet *tileset = nullptr;   // counts the stars of uploads
    httplib::Server http;
    std::mutex lock;               // one request touches the store at a time
};

namespace {

const char *const kSessionCookie = "qsession";
const size_t kMaxText = 31;        // user names, passwords
const char *const kUploadKey = "kv gdi ktv.";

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

void putU32(std::string &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out += (char)((value >> (8 * i)) & 0xff);
}

// A text of the list: at most 31 bytes and its NUL.
void putText(std::string &out, const std::string &text)
{
    out.append(text, 0, std::min(text.size(), kMaxText));
    out += '\0';
}

void answer(httplib::Response &response, const std::string &body)
{
    response.set_content(body, "application/octet-stream");
}

std::string levelPath(const LevelServer *server, int id)
{
    return server->config.dataDir + "/levels/" + std::to_string(id) + ".qlv";
}

void handleLogin(LevelServer *server, const httplib::Request &request, httplib::Response &response)
{
    std::string name = field(request, "user_name");
    std::string password = field(request, "user_password");
    if (!acceptableName(name) || !acceptablePassword(password)) return answer(response, "2");
    int64_t now = (int64_t)time(nullptr);
    int userId = 0;
    LoginOutcome outcome = loginUser(server->store, name, password, now, &userId);
    if (outcome != kLoginAccepted) return answer(response, std::string(1, (char)('0' + outcome)));
    std::string token = createSession(server->store, userId, now);
    if (token.empty()) return answer(response, "2");
    response.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + token + "; Path=/quillo/; HttpOnly");
    std::string body = "0";
    putU32(body, (uint32_t)userId);
    answer(response, body);
}

void handleList(LevelServer *server, const httplib::Request &request, httplib::Response &response)
{
    LevelQuery query;
    query.levelId = (int)number(field(request, "LVL_ID"), 1, INT_MAX, 0);
    query.title = field(request, "TITLE").substr(0, 127);
    query.option = (int)number(field(request, "OPTION"), 1, 3, 1);
    query.byWhom = field(request, "BY_WHOM").substr(0, 127);
    query.page = (int)number(field(request, "page"), 1, INT_MAX, 1);
    std::vector<LevelRow> rows;
    int page = 1, pageCount = 1;
    if (!queryLevels(server->store, query, rows, &page, &pageCount)) return answer(response, "1");
    std::string body = "0";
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
    answer(response, body);
}

void handleDownload(LevelServer *server, const httplib::Request &request, httplib::Response &response)
{
    int id = (int)number(field(request, "id"), 1, INT_MAX, 0);
    ByteStream *stream = id && levelExists(server->store, id) ? loadStream(levelPath(server, id).c_str()) : nullptr;
    if (!stream) {
        response.status = 404;
        return answer(response, "1");
    }
    answer(response, std::string((const char *)stream->data, stream->size));
    freeStream(stream);
}

// Digest of what makes a level the same level: its title and its cells.
std::string levelDigest(const Level &level)
{
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, 16);
    crypto_generichash_update(&state, (const unsigned char *)level.title.data(), level.title.size());
    TileMap *map = level.map;
    int size[2] = {map->getWidth(), map->getHeight()};
    crypto_generichash_update(&state, (const unsigned char *)size, sizeof size);
    for (int row = 0; row < size[1]; ++row)
        for (int column = 0; column < size[0]; ++column) {
            unsigned char cell = map->getCell(column, row);
            crypto_generichash_update(&state, &cell, 1);
        }
    unsigned char digest[16];
    crypto_generichash_final(&state, digest, sizeof digest);
    char hex[33];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

// Writes the level as the server hands it out: its new id, its author and
// the uploaded mark.
bool storeLevelFile(LevelServer *server, Level &level, int id)
{
    ByteStream *stream = createStream(kMaxLevelUpload);
    bool ok = stream && level.writeLevel(stream) && saveStream(stream, levelPath(server, id).c_str());
    freeStream(stream);
    return ok;
}

void handleUpload(LevelServer *server, const httplib::Request &request, httplib::Response &response)
{
    std::string author;
    int userId = sessionUser(server->store, sessionToken(request), (int64_t)time(nullptr), &author);
    if (!userId) return answer(response, "1u");
    if (field(request, "Smola") != kUploadKey) return answer(response, "1k");
    if (!request.has_file("LEVEL")) return answer(response, "1f");
    const std::string &bytes = request.get_file_value("LEVEL").content;
    if (bytes.size() > (size_t)kMaxLevelUpload) return answer(response, "1s");
    // The level reader counts stars through the tileset the level is made on.
    RTileSet *previous = currentTileSet();
    setCurrentTileSet(server->tileset);
    Level level(0);
    setCurrentTileSet(previous);
    ByteStream *stream = wrapStream(bytes.data(), (uint32_t)bytes.size());
    bool readable = stream && level.readLevel(stream);
    freeStream(stream);
    if (!readable) return answer(response, "1f");
    if (!level.beaten) return answer(response, "1p");
    std::string digest = levelDigest(level);
    if (hasDigest(server->store, userId, digest)) return answer(response, "1x");
    int id = addLevel(server->store, level.title, author, userId, digest, (int64_t)time(nullptr));
    if (!id) return answer(response, "1o");
    level.levelId = id;
    level.authorId = userId;
    level.author = author;
    level.uploaded = 1;
    if (!storeLevelFile(server, level, id)) {
        removeLevel(server->store, id);
        return answer(response, "1o");
    }
    answer(response, "0" + std::to_string(id));
}

void handleVote(LevelServer *server, const httplib::Request &request, httplib::Response &response)
{
    int userId = sessionUser(server->store, sessionToken(request), (int64_t)time(nullptr), nullptr);
    std::string value = field(request, "submit");
    int id = (int)number(field(request, "id"), 1, INT_MAX, 0);
    if (!userId || field(request, "action") != "vote" || value.size() != 1 || !id)
        return answer(response, "2");
    answer(response, std::string(1, (char)('0' + voteLevel(server->store, id, userId, value[0]))));
}

typedef void (*Handler)(LevelServer *, const httplib::Request &, httplib::Response &);

void route(LevelServer *server, httplib::Server &http, const char *path, Handler handler)
{
    http.Post(path, [server, handler](const httplib::Request &request, httplib::Response &response) {
        std::lock_guard<std::mutex> guard(server->lock);
        handler(server, request, response);
    });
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
// passwords, sessions) are never printed.
void logRequest(const httplib::Request &request, const httplib::Response &response)
{
    char when[32];
    time_t now = time(nullptr);
    struct tm local;
    strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", localtime_r(&now, &local));
    printf("%s %s %s %s %d %zu\n", when, request.remote_addr.c_str(), request.method.c_str(),
           request.path.c_str(), response.status, response.body.size());
    fflush(stdout);
}

}  // namespace

LevelServer *createLevelServer(const ServerConfig &config)
{
    LevelServer *server = new LevelServer();
    server->config = config;
    std::string db = config.dbPath.empty() ? config.dataDir + "/quillo.db" : config.dbPath;
    bool ok = makeDirectory(config.dataDir.c_str()) && makeDirectory((config.dataDir + "/levels").c_str());
    if (!ok) fprintf(stderr, "quillo-server: cannot create %s/levels\n", config.dataDir.c_str());
    ok = ok && openStore(server->store, db.c_str());
    ok = ok && (server->tileset = loadServerTileSet(config)) != nullptr;
    if (!ok) {
        destroyLevelServer(server);
        return nullptr;
    }
    server->http.set_payload_max_length(kMaxLevelUpload + 16 * 1024);
    server->http.set_read_timeout(10, 0);
    server->http.set_write_timeout(10, 0);
    if (config.logRequests) server->http.set_logger(logRequest);
    addLevelServerRoutes(server, server->http);
    return server;
}

void addLevelServerRoutes(LevelServer *server, httplib::Server &http)
{
    route(server, http, "/quillo/test_login.php", handleLogin);
    route(server, http, "/quillo/test_getlevels.php", handleList);
    route(server, http, "/quillo/test_dl.php", handleDownload);
    route(server, http, "/quillo/test_lvlupload.php", handleUpload);
    route(server, http, "/quillo/test_vote.php", handleVote);
}

LevelStore &levelServerStore(LevelServer *server) { return server->store; }

int bindLevelServer(LevelServer *server)
{
    const ServerConfig &config = server->config;
    if (config.port == 0) return server->http.bind_to_any_port(config.host);
    return server->http.bind_to_port(config.host, config.port) ? config.port : -1;
}

bool runLevelServer(LevelServer *server) { return server->http.listen_after_bind(); }

void stopLevelServer(LevelServer *server) { server->http.stop(); }

void destroyLevelServer(LevelServer *server)
{
    if (!server) return;
    closeStore(server->store);
    delete server->tileset;
    delete server;
}
