// Starting the network manager's requests on the main thread, and the
// setters and getters the screens use. The workers live in NetRequests.cpp.
#include "online/NetMan.h"

#include <SDL/SDL.h>
#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/StateManager.h"
#include "online/NetInterface.h"
#include "online/NetManState.h"
#include "util/Log.h"
#include "util/Settings.h"

const char *const kNetDownloadPath = "temp.qlv";
const char *const kNetCookiePath = "cookie.txt";

namespace {

// Used when neither setServerAddress nor the net/server setting gives an address.
const char *const kDefaultServer = "http://127.0.0.1:8642";

int workerMain(void *data)
{
    // The thread owns the request, which is deleted here once it has run.
    NetRequest *request = static_cast<NetRequest *>(data);
    runNetRequest(*request);
    delete request;
    return 0;
}

void prepareLock()
{
    NetRecord &n = net();
    // The mutex is made once, on the first request, and resetNetMan keeps it.
    if (n.lock) {
        logInfo("prepare_lock: Lock already initialized.");
        return;
    }
    logInfo("prepare_lock: Initializing...");
    n.lock = SDL_CreateMutex();
    logInfo("prepare_lock: ...done.");
}

bool testLock()
{
    NetRecord &n = net();
    // Only checks that the mutex can be taken, then releases it at once.
    if (!n.lock || SDL_mutexP(n.lock) != 0) {
        logError("test_lock: ERROR: Could not lock the mutex.\n");
        return false;
    }
    SDL_mutexV(n.lock);
    return true;
}

// The previous worker has finished its work once the status left busy; wait
// for its thread to end instead of killing it.
void prepareThread()
{
    NetRecord &n = net();
    if (!n.worker) {
        logInfo("prepare_thread: Thread will be prepared.");
        return;
    }
    logInfo("prepare_thread: previous thread still known; joining...");
    SDL_WaitThread(n.worker, nullptr);
    n.worker = nullptr;
    logInfo("...joined.");
}

// Claims the busy status for a new request; false while one runs.
bool claim()
{
    // compare_exchange_weak reloads expected on failure, so the loop retries until it either swaps
    // in kNetBusy or sees that another caller is already busy. Any other status, kNetNoHandle
    // included, can be claimed.
    int expected = net().status.load();
    while (expected != kNetBusy)
        if (net().status.compare_exchange_weak(expected, kNetBusy)) return true;
    return false;
}

std::string urlFor(const char *path) { return serverAddress() + path; }

NetRequest *newRequest(NetRequestKind kind, const char *path)
{
    NetRequest *request = new NetRequest();
    request->kind = kind;
    request->url = urlFor(path);
    // The requesting state is the one current when the request starts.
    request->requester = currentState();
    return request;
}

// Steps 2 to 5 of starting a request, after the status was claimed. The
// status goes back when the request cannot start.
int startWorker(NetRequest *request, bool quiet)
{
    static bool curlReady = false;
    if (!curlReady) {
        // Not thread-safe in libcurl: always on the main thread, once.
        curl_global_init(CURL_GLOBAL_ALL);
        curlReady = true;
    }
    prepareLock();
    // On either failure the request is deleted here and the status set to kNetNoHandle, giving the
    // claim back so the next request can start.
    if (!testLock()) {
        delete request;
        net().status = kNetNoHandle;
        return 1;
    }
    // Joins the last worker before its handle is overwritten.
    prepareThread();
    if (!quiet) logInfo("Creating new thread...");
    // From here the new thread owns the request.
    net().worker = SDL_CreateThread(workerMain, request);
    if (quiet) logInfo("Testing if thread created correctly.");
    if (!net().worker) {
        logError("Cannot create thread! Jebiga...\n");
        delete request;
        net().status = kNetNoHandle;
        return 1;
    }
    if (quiet) logInfo("Thread created and running.");
    return 0;
}

std::string decimal(int value)
{
    // 16 bytes hold any int: at most 11 characters with the sign, plus the NUL.
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return text;
}

// A decimal integer, or 0 when the text is not one.
int parseId(const char *text)
{
    if (!text || !*text) return 0;
    char *end = nullptr;
    long value = strtol(text, &end, 10);
    // The whole text must be a number: "12a" gives 0, and so does a value out of range.
    // -2147483648 is refused as well.
    if (*end != 0 || value < -2147483647L || value > 2147483647L) return 0;
    return (int)value;
}

}  // namespace

NetRecord &net()
{
    // Created on first use and shared by every request and screen.
    static NetRecord record;
    return record;
}

void copyText(char *dest, size_t capacity, const char *text)
{
    if (!text) text = "";
    // Truncates to capacity - 1 bytes and always terminates, so capacity must be at least 1.
    strncpy(dest, text, capacity - 1);
    dest[capacity - 1] = 0;
}

int do_login()
{
    if (!claim()) return 1;
    NetRecord &n = net();
    NetRequest *request = newRequest(kRequestLogin, "/quillo/test_login.php");
    SDL_mutex *lock = n.lock;
    // The name and password are copied under the lock, since setCredentials writes them under the
    // same lock.
    if (lock) SDL_mutexP(lock);
    request->fields = {{"user_name", n.userName}, {"user_password", n.password}};
    if (lock) SDL_mutexV(lock);
    return startWorker(request, false);
}

int do_getlevels_t(const char *title, const char *idText, int page)
{
    if (!claim()) {
        logError("do_getlevels_t: NetMan busy.");
        return 1;
    }
    NetRecord &n = net();
    copyText(n.title, sizeof n.title, title);
    n.queryLvlId = parseId(idText);
    // Pages start at 1, so 0 or a negative page becomes 1.
    n.page = page < 1 ? 1 : page;
    NetRequest *request = newRequest(kRequestQuery, "/quillo/test_getlevels.php");
    // A nonzero parsed id searches by id instead of by title: "42" searches for id 42, while "abc"
    // parses to 0 and searches by title.
    if (n.queryLvlId != 0) {
        logInfo("thread_func_query_by_title: LVL_ID will be set to %d.", n.queryLvlId);
        request->fields.push_back({"LVL_ID", decimal(n.queryLvlId)});
    } else {
        logInfo("thread_func_query_by_title: TITLE will be set to %s.", n.title);
        request->fields.push_back({"TITLE", n.title});
    }
    request->fields.push_back({"page", decimal(n.page)});
    request->fields.push_back({"OPTION", decimal(n.queryType)});
    // Only an own-levels query sends the BY_WHOM field.
    if (n.queryType == kQueryOwn) {
        logInfo("thread_func_query_by_title: Adding %s to BY_WHOM", n.byWhom);
        request->fields.push_back({"BY_WHOM", n.byWhom});
    }
    return startWorker(request, true);
}

int do_download(int levelId)
{
    if (!claim()) return 1;
    NetRecord &n = net();
    n.downloadId = levelId;
    // The flags are cleared before the start, so takeDownloadDone reports only this download.
    n.downloadDone = 0;
    n.downloadSucceeded = 0;
    NetRequest *request = newRequest(kRequestDownload, "/quillo/test_dl.php");
    request->fields = {{"id", decimal(levelId)}};
    return startWorker(request, false);
}

int do_vote(int levelId, char value)
{
    if (!claim()) return 1;
    NetRecord &n = net();
    n.voteId = levelId;
    n.voteDone = 0;
    NetRequest *request = newRequest(kRequestVote, "/quillo/test_vote.php");
    // The vote character is sent as a one-character text.
    request->fields = {{"action", "vote"}, {"id", decimal(levelId)}, {"submit", std::string(1, value)}};
    return startWorker(request, false);
}

int do_sendlevel(const char *path)
{
    if (!claim()) return 1;
    NetRecord &n = net();
    copyText(n.uploadPath, sizeof n.uploadPath, path);
    NetRequest *request = newRequest(kRequestUpload, "/quillo/test_lvlupload.php");
    request->fields = {{"Smola", "kv gdi ktv."}};
    // The worker gets the copy stored in the record, which copyText may have truncated.
    request->filePath = n.uploadPath;
    return startWorker(request, true);
}

int do_sendlevel_run(const char *levelPath, const char *runPath)
{
    if (!claim()) return 1;
    NetRecord &n = net();
    copyText(n.uploadPath, sizeof n.uploadPath, levelPath);
    NetRequest *request = newRequest(kRequestUpload, "/quillo/upload_run.php");
    request->fields = {{"Smola", "kv gdi ktv."}};
    request->filePath = n.uploadPath;
    // A null run path is sent as empty.
    request->runPath = runPath ? runPath : "";
    return startWorker(request, true);
}

int do_submit_run(int levelId, const char *runPath)
{
    // An empty path is refused before claim, so the busy status is not taken for a request that
    // cannot start.
    if (!runPath || !*runPath || !claim()) return 1;
    NetRequest *request = newRequest(kRequestSubmitRun, "/quillo/submit_run.php");
    request->fields = {{"id", decimal(levelId)}};
    request->runPath = runPath;
    return startWorker(request, false);
}

int do_getboard(int levelId)
{
    if (!claim()) return 1;
    NetRequest *request = newRequest(kRequestBoard, "/quillo/board.php");
    request->fields = {{"id", decimal(levelId)}};
    return startWorker(request, true);
}

int do_download_run(int runId, const char *path)
{
    // As in do_submit_run, a missing path is refused before the status is claimed.
    if (!path || !*path || !claim()) return 1;
    NetRequest *request = newRequest(kRequestRunDownload, "/quillo/run_dl.php");
    request->fields = {{"run", decimal(runId)}};
    request->savePath = path;
    return startWorker(request, false);
}

void setConnectionAllowed(bool allowed) { net().connectionAllowed = allowed ? 1 : 0; }
bool isConnectionAllowed() { return net().connectionAllowed != 0; }
bool isLoggedIn() { return net().loggedIn != 0; }
int getUserId() { return net().userId; }

const char *getUserName()
{
    // The worker only clears the first byte, so the text stays terminated.
    return net().userName;
}

void setCredentials(const char *user, const char *password)
{
    NetRecord &n = net();
    if (n.lock) SDL_mutexP(n.lock);
    copyText(n.userName, sizeof n.userName, user);
    copyText(n.password, sizeof n.password, password);
    if (n.lock) SDL_mutexV(n.lock);
}

void setSearchTitle(const char *text) { copyText(net().title, sizeof net().title, text); }
void setByWhom(const char *text) { copyText(net().byWhom, sizeof net().byWhom, text); }

void setQueryType(int type)
{
    net().queryType = type;
    logInfo("setQueryType: Type set to %d", type);
}

int getQueryType() { return net().queryType; }

void setQueryLvlId(int id)
{
    net().queryLvlId = id;
    logInfo("setQueryLvlId: Setting q_lvlid to %d", id);
}

int getQueryLvlId() { return net().queryLvlId; }
int getPage() { return net().page; }

// exchange reads and clears in one step, so each finished download is reported once.
int takeDownloadDone() { return net().downloadDone.exchange(0) ? 1 : 0; }
int downloadSucceeded() { return net().downloadSucceeded; }
int takeVoteDone() { return net().voteDone.exchange(0) ? 1 : 0; }
// Each result is handed out once; after that this returns kNetVoteNone until the next vote ends.
int takeVoteResult() { return net().voteResult.exchange(kNetVoteNone); }
int getStatus() { return net().status; }

int getDataLength()
{
    NetRecord &n = net();
    // Before any request there is no lock, and the value is read directly.
    if (!n.lock) return n.dataLength;
    SDL_mutexP(n.lock);
    int length = n.dataLength;
    SDL_mutexV(n.lock);
    return length;
}

int getData(std::string &dest)
{
    NetRecord &n = net();
    logInfo("getData: Checking if mutex is initialized...");
    // Returns 1 with dest untouched when no request has ever run.
    if (!n.lock) {
        logError("getData: ERROR: The mutex is not yet initialized. Run some NetMan code first, you silly.");
        return 1;
    }
    logInfo("getData: Locking...");
    if (SDL_mutexP(n.lock) != 0) {
        logError("getData: ERROR: Could not lock the mutex.\n");
        return 1;
    }
    dest.clear();
    // dataLength starts at -1, and any length below 1 leaves dest empty.
    if (n.dataLength >= 1) dest = n.response;
    logInfo("getData: %d bytes ...copied to destination @ %0d!", (int)dest.size(), (int)dest.size());
    logInfo("getData: Unlocking...");
    SDL_mutexV(n.lock);
    logInfo("getData: Lock successfully unlocked!");
    return 0;
}

void setServerAddress(const char *address) { net().server = address ? address : ""; }

std::string serverAddress()
{
    std::string address = net().server;
    if (address.empty()) address = getText(settings(), "net", "server", kDefaultServer);
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}

void joinNetWorker()
{
    NetRecord &n = net();
    if (!n.worker) return;
    SDL_WaitThread(n.worker, nullptr);
    n.worker = nullptr;
}

void resetNetMan()
{
    // The worker is joined first, so no thread writes to the record while it is reset.
    joinNetWorker();
    NetRecord &n = net();
    SDL_mutex *lock = n.lock;
    // Going online is allowed again, and nobody is logged in.
    n.connectionAllowed = 1;
    n.page = 1;
    n.status = kNetNoHandle;
    n.voteResult = kNetVoteNone;
    n.queryType = kQueryNewest;
    n.downloadId = -1;
    n.voteId = -1;
    n.loggedIn = 0;
    n.downloadDone = 0;
    n.downloadSucceeded = 0;
    n.voteDone = 0;
    n.userId = 0;
    n.queryLvlId = 0;
    // Clearing the first byte is enough to empty each text.
    n.userName[0] = n.password[0] = n.title[0] = n.byWhom[0] = n.uploadPath[0] = 0;
    n.server.clear();
    n.response.clear();
    // -1 makes getData return an empty answer until a new one is stored.
    n.dataLength = -1;
    n.lock = lock;  // the lock lives until the process ends
}
