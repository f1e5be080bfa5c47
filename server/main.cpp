// quillo-server [--port N] [--db FILE] [--data DIR] [--tileset FILE]
// Serves the game's level requests on 127.0.0.1 until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "LevelServer.h"

namespace {

LevelServer *gServer = nullptr;

void onSignal(int) { if (gServer) stopLevelServer(gServer); }

int usage()
{
    fprintf(stderr, "usage: quillo-server [--port N] [--db FILE] [--data DIR] [--tileset FILE] [--host ADDR]\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    ServerConfig config;
    for (int i = 1; i < argc; ++i) {
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) return usage();
        if (strcmp(argv[i], "--port") == 0) {
            char *end = nullptr;
            long port = strtol(value, &end, 10);
            if (*end || port < 0 || port > 65535) return usage();
            config.port = (int)port;
        } else if (strcmp(argv[i], "--db") == 0) config.dbPath = value;
        else if (strcmp(argv[i], "--data") == 0) config.dataDir = value;
        else if (strcmp(argv[i], "--tileset") == 0) config.tilesetPath = value;
        else if (strcmp(argv[i], "--host") == 0) config.host = value;
        else return usage();
        ++i;
    }
    gServer = createLevelServer(config);
    if (!gServer) return 1;
    int port = bindLevelServer(gServer);
    if (port < 0) {
        fprintf(stderr, "quillo-server: cannot listen on %s:%d\n", config.host.c_str(), config.port);
        destroyLevelServer(gServer);
        return 1;
    }
    signal(SIGINT, onSignal);
    signal(SIGTERM, onSignal);
    printf("quillo-server: listening on http://%s:%d/quillo/\n", config.host.c_str(), port);
    fflush(stdout);
    bool ok = runLevelServer(gServer);
    destroyLevelServer(gServer);
    return ok ? 0 : 1;
}
