// quillo-server [--config FILE] [--listen ADDR:PORT] [--port N] [--host ADDR]
//               [--db FILE] [--data DIR] [--tileset FILE] [--import DIR]
// Serves the game's level requests until SIGINT or SIGTERM, logging one
// line per request; with --import, stores a folder of level files and exits.
// Options on the command line override the config file's.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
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
    fprintf(stderr, "usage: quillo-server [--config FILE] [--listen ADDR:PORT] [--port N] [--host ADDR]\n"
                    "                     [--db FILE] [--data DIR] [--tileset FILE] [--import DIR]\n");
    return 2;
}

bool parseInt(const std::string &text, long low, long high, int *value)
{
    char *end = nullptr;
    long parsed = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || parsed < low || parsed > high) return false;
    *value = (int)parsed;
    return true;
}

bool parseNumber(const std::string &text, double *value)
{
    char *end = nullptr;
    double parsed = strtod(text.c_str(), &end);
    if (text.empty() || *end || parsed < 0) return false;
    *value = parsed;
    return true;
}

// "ADDR:PORT", the address in brackets for IPv6 ("[::1]:8642").
bool parseListen(const std::string &text, ServerConfig &config)
{
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (!parseInt(text.substr(colon + 1), 0, 65535, &config.port)) return false;
    config.host = host;
    return true;
}

// One setting, by the name the config file and the command line share.
bool applySetting(const std::string &key, const std::string &value, ServerConfig &config, std::string &import)
{
    ConnectionLimits &limits = config.limits;
    if (key == "listen") return parseListen(value, config);
    if (key == "port") return parseInt(value, 0, 65535, &config.port);
    if (key == "host")
        config.host = value;
    else if (key == "db")
        config.dbPath = value;
    else if (key == "data")
        config.dataDir = value;
    else if (key == "tileset")
        config.tilesetPath = value;
    else if (key == "import")
        import = value;
    else if (key == "trusted-proxy")
        config.trustedProxy = value;
    else if (key == "workers")
        return parseInt(value, 1, 4096, &limits.workers);
    else if (key == "per-address")
        return parseInt(value, 1, 100000, &limits.perAddress);
    else if (key == "request-seconds")
        return parseInt(value, 1, 600, &limits.requestSeconds);
    else if (key == "keep-alive-seconds")
        return parseInt(value, 1, 600, &limits.keepAliveSeconds);
    else if (key == "backlog")
        return parseInt(value, 16, 65535, &limits.backlog);
    else if (key == "quick-lists") {
        int on = 1;
        if (!parseInt(value, 0, 1, &on)) return false;
        config.quickLists = on == 1;
    } else if (key == "answer-cache")
        return parseInt(value, 0, 1 << 20, &config.answerCacheEntries);
    else if (key == "hash-threads")
        return parseInt(value, 0, 64, &config.hashThreads);
    else if (key == "hash-memory")
        return parseInt(value, 8 * 1024, 1024 * 1024, &config.hashMemoryKiB);
    else if (key == "hash-passes")
        return parseInt(value, 1, 16, &config.hashPasses);
    else if (key == "logins-per-hour")
        return parseNumber(value, &config.loginsPerHour);
    else if (key == "login-burst")
        return parseNumber(value, &config.loginBurst);
    else if (key == "accounts-per-hour")
        return parseNumber(value, &config.accountsPerHour);
    else if (key == "account-burst")
        return parseNumber(value, &config.accountBurst);
    else if (key == "runs-per-hour")
        return parseNumber(value, &config.runsPerHour);
    else if (key == "run-burst")
        return parseNumber(value, &config.runBurst);
    else
        return false;
    return true;
}

std::string trimmed(const std::string &text)
{
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

// "key = value" lines; "#" starts a comment line.
bool readConfig(const char *path, ServerConfig &config, std::string &import)
{
    FILE *file = fopen(path, "r");
    if (!file) {
        fprintf(stderr, "quillo-server: cannot read %s\n", path);
        return false;
    }
    char line[1024];
    int number = 0;
    bool ok = true;
    while (ok && fgets(line, sizeof line, file)) {
        ++number;
        std::string text = trimmed(line);
        if (text.empty() || text[0] == '#') continue;
        size_t equals = text.find('=');
        ok = equals != std::string::npos &&
             applySetting(trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1)), config, import);
        if (!ok) fprintf(stderr, "quillo-server: %s:%d: not understood\n", path, number);
    }
    fclose(file);
    return ok;
}

int runImport(LevelServer *server, const std::string &folder)
{
    int refused = 0;
    int stored = importLevels(server, folder, &refused);
    printf("quillo-server: imported %d levels, refused %d\n", stored, refused);
    destroyLevelServer(server);
    return stored > 0 || refused == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    ServerConfig config;
    std::string import;
    for (int i = 1; i + 1 < argc; i += 2)
        if (strcmp(argv[i], "--config") == 0 && !readConfig(argv[i + 1], config, import)) return 2;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc || strncmp(argv[i], "--", 2) != 0) return usage();
        if (strcmp(argv[i], "--config") == 0) continue;
        if (!applySetting(argv[i] + 2, argv[i + 1], config, import)) return usage();
    }
    config.logRequests = true;
    // Blocked before the server starts any thread (password hashing,
    // requests), so every thread inherits it and only the stopper takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    if (import.empty()) pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    LevelServer *server = createLevelServer(config);
    if (!server) return 1;
    if (!import.empty()) return runImport(server, import);
    int port = bindLevelServer(server);
    if (port < 0) {
        fprintf(stderr, "quillo-server: cannot listen on %s:%d\n", config.host.c_str(), config.port);
        destroyLevelServer(server);
        return 1;
    }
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
