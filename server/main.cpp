// quillo-server [--port N] [--db FILE] [--data DIR] [--tileset FILE] [--host ADDR]
// Serves the game's level requests (on 127.0.0.1 unless --host says
// otherwise) until SIGINT or SIGTERM, logging one line per request.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <thread>

#include "LevelServer.h"

namespace {

// Stops the server on SIGINT or SIGTERM. The signals are blocked in every
// thread and taken here with sigwait, so stopping runs as ordinary code
// rather than inside a signal handler. SIGUSR1 only wakes the thread when
// the server ended by itself.
void waitForStop(LevelServer *server, sigset_t signals)
{
    int taken = 0;
    if (sigwait(&signals, &taken) == 0 && taken != SIGUSR1) stopLevelServer(server);
}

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
    config.logRequests = true;
    LevelServer *server = createLevelServer(config);
    if (!server) return 1;
    int port = bindLevelServer(server);
    if (port < 0) {
        fprintf(stderr, "quillo-server: cannot listen on %s:%d\n", config.host.c_str(), config.port);
        destroyLevelServer(server);
        return 1;
    }
    // Blocked before any worker thread starts, so every thread inherits it.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread stopper(waitForStop, server, signals);
    printf("quillo-server: listening on http://%s:%d/quillo/\n", config.host.c_str(), port);
    fflush(stdout);
    bool ok = runLevelServer(server);
    pthread_kill(stopper.native_handle(), SIGUSR1);
    stopper.join();
    destroyLevelServer(server);
    printf("quillo-server: stopped\n");
    return ok ? 0 : 1;
}
