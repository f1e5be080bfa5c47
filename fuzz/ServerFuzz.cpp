// The level server's request handling: raw HTTP requests (login, list,
// upload, download, vote) go through the HTTP parser, the form decoder (the
// server's own for the list), and the server's handlers, with an in-memory
// store. The text "qsession=SESSION" in a request stands for a live
// session, so uploads and votes get past the
// login check.
#include <httplib.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "FuzzInput.h"
#include "LevelServer.h"
#include "LevelStore.h"
#include "MemoryStream.h"
#include "level/Level.h"
#include "util/ByteStream.h"

namespace {

// Requests served by one server before it is made afresh (the accounts the
// login requests create would pile up otherwise).
const int kRequestsPerServer = 2000;
const char *const kSessionStandIn = "qsession=SESSION";


class FuzzHttp : public httplib::Server {
public:
    void serve(MemoryStream &stream)
    {
        bool closed = false;
        process_request(stream, true, closed, keepListFormRaw);
    }
};

struct Fixture {
    std::string dataDir;
    LevelServer *server = nullptr;
    FuzzHttp *http = nullptr;
    std::string session;
    int served = 0;
};

Fixture gFixture;

void removeDatabase();

void removeDataDir()
{
    removeDatabase();
    rmdir((gFixture.dataDir + "/levels").c_str());
    rmdir(gFixture.dataDir.c_str());
}

// One stored level (the first id) for the download and vote requests.
void storeFirstLevel()
{
    Level level(0);
    level.beaten = 1;
    ByteStream *file = createStream(64 * 1024);
    if (!file || !level.writeLevel(file)) abort();
    const std::string bytes((const char *)file->data, file->position);
    freeStream(file);
    const std::string boundary = "fuzz-boundary";
    const std::string body = "--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"Smola\"\r\n\r\nkv gdi ktv.\r\n--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"LEVEL\"; filename=\"a.qlv\"\r\n\r\n" + bytes +
                             "\r\n--" + boundary + "--\r\n";
    const std::string request = "POST /quillo/test_lvlupload.php HTTP/1.1\r\nCookie: qsession=" + gFixture.session +
                                "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                                "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    MemoryStream stream(request);
    gFixture.http->serve(stream);
    // Without a stored level the download and vote handlers stop early.
    static bool warned = false;
    if (stream.output.find("\r\n\r\n0" + std::to_string(kFirstLevelId)) == std::string::npos && !warned) {
        warned = true;
        fprintf(stderr, "server fuzz: the first level was not stored\n");
    }
}

void removeDatabase()
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        unlink((gFixture.dataDir + "/fuzz.db" + suffix).c_str());
}

void freshServer()
{
    Fixture &f = gFixture;
    delete f.http;
    destroyLevelServer(f.server);
    removeDatabase();
    ServerConfig config;
    config.dataDir = f.dataDir;
    config.dbPath = f.dataDir + "/fuzz.db";
    config.tilesetPath = QUILLO_SOURCE_DIR "/assets/tileset.xml";
    config.cheapHashes = true;
    config.loginsPerHour = config.accountsPerHour = 1e9;
    config.loginBurst = config.accountBurst = 1e9;
    f.server = createLevelServer(config);
    if (!f.server) abort();
    LevelStore &store = levelServerStore(f.server);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, "secret", 6, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN) != 0) abort();
    int userId = createUser(store, "fuzzer", hash);
    if (userId <= 0) abort();
    f.session = createSession(store, userId, time(nullptr));
    if (f.session.empty()) abort();
    f.http = new FuzzHttp();
    auto serve = [](const httplib::Request &request, httplib::Response &response) {
        serveLevelRequest(gFixture.server, request, response);
    };
    f.http->Post(".*", serve);
    f.http->Get(".*", serve);
    f.served = 0;
    storeFirstLevel();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char folder[] = "/tmp/quillo-fuzz-server-XXXXXX";
    if (!mkdtemp(folder)) abort();
    gFixture.dataDir = folder;
    atexit(removeDataDir);
    sourceTileSet();
    freshServer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (gFixture.served++ >= kRequestsPerServer) freshServer();
    std::string request((const char *)data, size);
    const std::string live = std::string("qsession=") + gFixture.session;
    for (size_t at = request.find(kSessionStandIn); at != std::string::npos;
         at = request.find(kSessionStandIn, at + live.size()))
        request.replace(at, strlen(kSessionStandIn), live);
    MemoryStream stream(request);
    gFixture.http->serve(stream);
    // QUILLO_FUZZ_SHOW=1 prints each answer (for checking the seeds by hand).
    static const bool show = getenv("QUILLO_FUZZ_SHOW") != nullptr;
    if (show) fprintf(stderr, "%s\n----\n", stream.output.c_str());
    return 0;
}
