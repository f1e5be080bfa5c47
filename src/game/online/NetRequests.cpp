// The network manager's worker side: one HTTP POST with a multipart form per
// request, the bounded response collector, and what each answer means.
// Everything here runs on the worker thread; it talks back through the
// record's atomic flags, the locked response and state events.
#include <SDL/SDL.h>
#include <curl/curl.h>

#include <cstdio>
#include <cstring>

#include "StateNames.h"
#include "app/StateManager.h"
#include "online/NetAnswers.h"
#include "online/NetEvents.h"
#include "online/NetInterface.h"
#include "online/NetMan.h"
#include "online/NetManState.h"
#include "util/Log.h"

namespace {

const long kConnectTimeout = 10;  // seconds to reach the server
// Lists, levels and votes are a few kilobytes: a request that takes longer
// than this has a server that fell silent.
const long kTransferTimeout = 14;  // seconds for a whole request
const char *const kDownloadPartPath = "temp.qlv.part";

// Where the answer goes: a bounded memory buffer or a bounded file.
struct Sink {
    std::string data;       // collected answer (memory sinks)
    FILE *file = nullptr;   // download target, or null
    size_t limit = 0;       // most bytes accepted
    size_t total = 0;       // bytes received so far
    bool overflow = false;  // the server sent more than `limit`
};

// libcurl's write callback. Refusing bytes (returning less than offered)
// makes the transfer fail, which is how an oversized answer is rejected.
size_t collect(char *bytes, size_t size, size_t count, void *user)
{
    Sink *sink = static_cast<Sink *>(user);
    size_t length = size * count;
    if (length > sink->limit - sink->total) {
        sink->overflow = true;
        return 0;
    }
    sink->total += length;
    if (sink->file) return fwrite(bytes, 1, length, sink->file);
    sink->data.append(bytes, length);
    return length;
}

// What a transfer's result tells the player.
int failureOf(CURLcode result)
{
    switch (result) {
    case CURLE_OK:
        return kNetFailNone;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return kNetFailNoServer;
    case CURLE_OPERATION_TIMEDOUT:
        return kNetFailTimeout;
    default:
        return kNetFailServer;
    }
}

void post(GameState *state, int id, int code = 0)
{
    if (!state) return;
    GSEvent event = {};
    event.id = id;
    event.arg1 = code;
    postEvent(state, event);
}

// Builds the form and performs the POST; true when the whole answer arrived
// with a success status.
bool perform(const NetRequest &request, Sink &sink)
{
    CURL *curl = curl_easy_init();
    if (!curl) {
        logError("netInit: cannot create a transfer handle");
        return false;
    }
    net().status = kNetBusy;
    curl_mime *form = curl_mime_init(curl);
    for (const auto &field : request.fields) {
        curl_mimepart *part = curl_mime_addpart(form);
        curl_mime_name(part, field.first.c_str());
        curl_mime_data(part, field.second.data(), field.second.size());
    }
    if (!request.filePath.empty()) {
        curl_mimepart *part = curl_mime_addpart(form);
        curl_mime_name(part, "LEVEL");
        CURLcode added = curl_mime_filedata(part, request.filePath.c_str());
        logInfo("thread_func_sendlevel: curl_formadd says: %d", (int)added);
    }
    if (!request.runPath.empty()) {
        curl_mimepart *part = curl_mime_addpart(form);
        curl_mime_name(part, "RUN");
        if (curl_mime_filedata(part, request.runPath.c_str()) != CURLE_OK)
            logError("Cannot attach the run %s", request.runPath.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, kNetCookiePath);
    curl_easy_setopt(curl, CURLOPT_COOKIEJAR, kNetCookiePath);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeout);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTransferTimeout);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    CURLcode result = curl_easy_perform(curl);
    net().failure = sink.overflow ? kNetFailServer : failureOf(result);
    if (result != CURLE_OK)
        logError("Transfer to %s failed: %s%s", request.url.c_str(), curl_easy_strerror(result),
                 sink.overflow ? " (answer too long)" : "");
    logInfo("Cleaning up curl...");
    curl_mime_free(form);
    curl_easy_cleanup(curl);  // also writes the cookie file
    return result == CURLE_OK && !sink.overflow;
}

// Replaces the stored answer under the lock.
void storeResponse(const std::string &answer)
{
    NetRecord &n = net();
    SDL_mutexP(n.lock);
    n.response = answer;
    n.dataLength = (int)answer.size() + 1;
    SDL_mutexV(n.lock);
}

void runLogin(const NetRequest &request)
{
    post(request.requester, kNetLoginStarted);
    Sink sink;
    sink.limit = kNetMaxResponse;
    if (!perform(request, sink)) {
        post(request.requester, kNetTransferFailed);
        return;
    }
    post(request.requester, kNetTransferDone);
    const std::string &answer = sink.data;
    logInfo("test_threads: Server says: %.*s", (int)answer.size(), answer.c_str());
    NetRecord &n = net();
    int userId = 0;
    const LoginAnswer said = readLoginAnswer(answer, &userId);
    switch (said) {
    case kLoginAnswerAccepted:
        logInfo("Pushing LOGIN_SUCCESSFUL event.");
        n.userId = userId;
        logInfo("thread_func_login: LOL %d", n.userId.load());
        n.loggedIn = 1;
        break;
    case kLoginAnswerRefused:
        logInfo("Pushing LOGIN_FAILED event.");
        n.loggedIn = 0;
        SDL_mutexP(n.lock);
        n.userName[0] = 0;
        SDL_mutexV(n.lock);
        break;
    case kLoginAnswerLocked:
    case kLoginAnswerCoolingDown:
        logInfo(said == kLoginAnswerLocked ? "Pushing LOGIN_FAILED_HARD event."
                                           : "Pushing LOGIN_FAILED_COOLDOWN event.");
        n.loggedIn = 0;
        break;
    case kLoginAnswerUnreadable:
        // Includes a "0" too short to carry the user id.
        logError("thread_func_login: unreadable answer");
        break;
    }
    postEvent(kStateLogin, said);
}

void runQuery(const NetRequest &request)
{
    postEvent(kStateOnlineBrowser, kNetQueryStarted);
    Sink sink;
    sink.limit = kNetMaxResponse;
    bool ok = perform(request, sink);
    postEvent(kStateOnlineBrowser, ok ? kNetTransferDone : kNetTransferFailed);
    if (!ok) sink.data.clear();
    logInfo("thread_func_query_by_title: Locking...");
    storeResponse(sink.data);
    logInfo("thread_func_query_by_title: Server says: %d bytes", (int)sink.data.size());
    postEvent(kStateOnlineBrowser, ok && !sink.data.empty() && sink.data[0] == '0' ? kNetQueryListed : kNetQueryEmpty);
    logInfo("thread_func_query_by_title: Completed flawlessly.");
}

// The download goes to a side file that replaces "temp.qlv" only after a
// complete transfer, so a broken one never leaves half a level behind.
void runDownload(const NetRequest &request)
{
    NetRecord &n = net();
    Sink sink;
    sink.limit = kNetMaxDownload;
    sink.file = fopen(kDownloadPartPath, "wb");
    bool ok = false;
    if (!sink.file) {
        logError("Cannot open %s for writing", kDownloadPartPath);
    } else {
        ok = perform(request, sink);
        if (fclose(sink.file) != 0) ok = false;
        ok = ok && rename(kDownloadPartPath, kNetDownloadPath) == 0;
        if (!ok) remove(kDownloadPartPath);
    }
    if (ok) n.downloadId = -1;
    n.downloadSucceeded = ok ? 1 : 0;
    n.downloadDone = 1;
}

void runUpload(const NetRequest &request)
{
    post(request.requester, kNetUploadStarted);
    logInfo("thread_func_sendlevel: NETMAN_IDLE");
    logInfo("thread_func_sendlevel: Will try to send %s...", request.filePath.c_str());
    Sink sink;
    sink.limit = kNetMaxResponse;
    if (!perform(request, sink)) {
        logError("Cannot perform curl.");
        post(request.requester, kNetUploadFailed, kUploadCodeTransferFailed);
        return;
    }
    storeResponse(sink.data);
    logInfo("thread_func_sendlevel: Server says: %.*s", (int)sink.data.size(), sink.data.c_str());
    int refusal = 0;
    if (readUploadAnswer(sink.data, &refusal))
        post(request.requester, kNetUploadDone);
    else
        post(request.requester, kNetUploadFailed, refusal);
}

void runSubmitRun(const NetRequest &request)
{
    post(request.requester, kNetEventRunSent);
    Sink sink;
    sink.limit = kNetMaxResponse;
    if (!perform(request, sink)) {
        post(request.requester, kNetEventRunFailed, 0);
        return;
    }
    storeResponse(sink.data);
    RunStanding standing;
    int refusal = kUploadCodeUnknown;
    RunAnswer said = readRunAnswer(sink.data, &standing, &refusal);
    if (said == kRunAnswerKept || said == kRunAnswerBestStays)
        post(request.requester, kNetEventRunVerified);
    else
        post(request.requester, kNetEventRunFailed, refusal);
}

void runBoard(const NetRequest &request)
{
    postEvent(kStateOnlineBrowser, kNetEventBoardAsked);
    Sink sink;
    sink.limit = kNetMaxResponse;
    bool ok = perform(request, sink);
    if (!ok) sink.data.clear();
    storeResponse(sink.data);
    LevelBoard board;
    ok = ok && readBoardAnswer(sink.data, &board);
    postEvent(kStateOnlineBrowser, ok ? kNetEventBoardAnswered : kNetEventBoardFailed);
}

// Like a level download: a side file replaces the target only after a
// complete transfer.
void runRunDownload(const NetRequest &request)
{
    post(request.requester, kNetEventRunFetching);
    std::string part = request.savePath + ".part";
    Sink sink;
    sink.limit = kNetMaxRun;
    sink.file = fopen(part.c_str(), "wb");
    bool ok = false;
    if (!sink.file) {
        logError("Cannot open %s for writing", part.c_str());
    } else {
        ok = perform(request, sink);
        if (fclose(sink.file) != 0) ok = false;
        ok = ok && rename(part.c_str(), request.savePath.c_str()) == 0;
        if (!ok) remove(part.c_str());
    }
    post(request.requester, ok ? kNetEventRunSaved : kNetEventRunFetchFailed);
}

void runVote(const NetRequest &request)
{
    post(request.requester, kNetVoteStarted);
    NetRecord &n = net();
    Sink sink;
    sink.limit = kNetMaxResponse;
    bool ok = perform(request, sink);
    if (ok)
        n.voteId = -1;
    else
        sink.data.clear();
    storeResponse(sink.data);
    n.voteResult = readVoteAnswer(sink.data);
    logInfo("Voted? %d", n.voteResult.load());
    n.voteDone = 1;
}

}  // namespace

void runNetRequest(const NetRequest &request)
{
    switch (request.kind) {
    case kRequestLogin:
        runLogin(request);
        break;
    case kRequestQuery:
        runQuery(request);
        break;
    case kRequestDownload:
        runDownload(request);
        break;
    case kRequestUpload:
        runUpload(request);
        break;
    case kRequestVote:
        runVote(request);
        break;
    case kRequestSubmitRun:
        runSubmitRun(request);
        break;
    case kRequestBoard:
        runBoard(request);
        break;
    case kRequestRunDownload:
        runRunDownload(request);
        break;
    }
    net().status = kNetNoHandle;
    logInfo("ALL DONE! \n");
}
