// The network manager's shared record and the request a worker carries out.
// Only NetMan.cpp (start-up of requests, getters) and NetRequests.cpp (the
// workers) include this.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "online/NetInterface.h"

struct SDL_mutex;
struct SDL_Thread;
class GameState;

enum NetRequestKind {
    kRequestLogin,
    kRequestQuery,
    kRequestDownload,
    kRequestUpload,
    kRequestVote,
    kRequestSubmitRun,
    kRequestBoard,
    kRequestRunDownload,
};

// One request, copied on the main thread when it starts so the worker never
// reads fields the screens may change meanwhile.
struct NetRequest {
    NetRequestKind kind;
    std::string url;                                          // server address + path
    std::vector<std::pair<std::string, std::string>> fields;  // form fields, in order
    std::string filePath;                                     // upload: the file for `LEVEL`
    std::string runPath;                                      // the file for `RUN`, if any
    std::string savePath;                                     // run download: where it goes
    GameState *requester;                                     // current state at the start, may be null
};

// The single global record. Flags are atomics: the worker writes them and
// the main thread reads and clears them without the lock.
struct NetRecord {
    std::atomic<int> connectionAllowed{1};
    std::atomic<int> page{1};
    std::atomic<int> status{-1};  // kNetNoHandle, kNetIdle, kNetBusy
    std::atomic<int> voteResult{kNetVoteNone};
    std::atomic<int> queryType{1};
    std::atomic<int> downloadId{-1};  // -1 after a successful transfer
    std::atomic<int> voteId{-1};      // -1 after a successful transfer
    std::atomic<int> loggedIn{0};
    std::atomic<int> downloadDone{0};
    std::atomic<int> downloadSucceeded{0};
    std::atomic<int> voteDone{0};
    std::atomic<int> userId{0};
    std::atomic<int> failure{0};  // NetFailure of the last request
    int queryLvlId = 0;           // non-zero: query by id
    char userName[32] = {};       // guarded by `lock` once a worker runs
    char password[32] = {};
    char title[128] = {};
    char byWhom[128] = {};
    char uploadPath[128] = {};
    std::string server;            // address set by setServerAddress; empty: settings
    SDL_mutex *lock = nullptr;     // created by the first request, never destroyed
    SDL_Thread *worker = nullptr;  // the current or last worker, joined before the next
    std::string response;          // last stored answer (binary safe)
    int dataLength = -1;           // response length + 1, -1 when none stored
};

NetRecord &net();

// Runs one request to its end on the calling (worker) thread.
void runNetRequest(const NetRequest &request);
// Copies `text` into a fixed buffer, cut to its capacity less one byte.
void copyText(char *dest, size_t capacity, const char *text);
