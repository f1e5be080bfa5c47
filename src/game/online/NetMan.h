// NetMan: the game's only network client. It talks to the level server over
// HTTP (libcurl, multipart POST forms, cookies kept in "cookie.txt") and
// offers five requests: log in, query a page of levels, download a level,
// upload a level and vote on a level.
//
// Exactly one request runs at a time, on an SDL worker thread. Screens learn
// the outcome by polling the flags below once per frame and through GSEvents
// the worker posts into state queues:
//
//   event (online/NetEvents.h)  to                                  meaning
//   kNetLoginStarted            requesting state                    login started
//   kNetTransferDone            requesting state / "online-browser" transfer completed (login / query)
//   kNetTransferFailed          requesting state / "online-browser" transfer failed (login / query)
//   kNetLoginAccepted, -Refused "login-state"                       login accepted, refused, refused hard,
//   -Locked, -CoolingDown                                           refused for a cool-down period
//   kNetLoginUnreadable         "login-state"                       the login answer was unreadable
//                                                                   (otherwise the login screen would wait forever)
//   kNetQueryStarted            "online-browser"                    query started
//   kNetQueryListed             "online-browser"                    query answered with a list
//   kNetQueryEmpty              "online-browser"                    query answered without a list (or failed)
//   kNetUploadStarted           requesting state                    upload started
//   kNetUploadDone              requesting state                    upload accepted
//   kNetUploadFailed            requesting state                    upload failed; arg1 = upload code
//   kNetVoteStarted             requesting state                    vote started
//   kNetEventRunSent            requesting state                    run sent to a board
//   kNetEventRunVerified        requesting state                    run verified; the answer is stored
//   kNetEventRunFailed          requesting state                    run refused or failed; arg1 = upload code (0 transfer failed)
//   kNetEventBoardAsked         "online-browser"                    board asked for
//   kNetEventBoardAnswered      "online-browser"                    board answered; the answer is stored
//   kNetEventBoardFailed        "online-browser"                    no board (refused or failed)
//   kNetEventRunFetching        requesting state                    run download started
//   kNetEventRunSaved           requesting state                    run saved to its path
//   kNetEventRunFetchFailed     requesting state                    run download failed
//
// An upload with its clear run answers with the upload's events (-31, 30, 31).
//
// The "requesting state" is the state that was current when the request was
// started on the main thread (read there, never from the worker).
//
// Answers are bounded (kNetMaxResponse, kNetMaxDownload): a longer answer
// fails the transfer. A download lands in "temp.qlv" only when it completed;
// the worker of an earlier request is joined, never killed.
//
// The server address comes from settings section `net`, key `server`
// (default "http://127.0.0.1:8642"); request paths under "/quillo/" are
// appended to it.
#pragma once

#include <string>

// Request status values.
enum {
    kNetNoHandle = -1,  // no transfer handle
    kNetIdle = 0,       // a handle exists, nothing runs
    kNetBusy = 1,       // a request is claimed or running
};

// Events of the run and board requests.
enum NetRunEvent {
    kNetEventRunSent = -51,
    kNetEventRunVerified = 50,
    kNetEventRunFailed = 51,
    kNetEventBoardAsked = -61,
    kNetEventBoardAnswered = 60,
    kNetEventBoardFailed = 61,
    kNetEventRunFetching = -71,
    kNetEventRunSaved = 70,
    kNetEventRunFetchFailed = 71,
};

// Query types (form field `OPTION`).
enum {
    kQueryNewest = 1,
    kQueryByRating = 2,
    kQueryOwn = 3,
};

// Bounds on what the server may send; anything bigger fails the transfer.
const int kNetMaxResponse = 256 * 1024;  // stored answers (login, query, upload, vote)
const int kNetMaxDownload = 256 * 1024;  // a downloaded level file
const int kNetMaxRun = 64 * 1024;        // a downloaded replay file

// The file a download is written to (atomically, only after a complete transfer).
extern const char *const kNetDownloadPath;  // "temp.qlv"
// The cookie file shared by every request.
extern const char *const kNetCookiePath;  // "cookie.txt"

// ---- Starting requests: 0 when the worker started, 1 otherwise (also while busy).
int do_login();  // stored user name and password
int do_getlevels_t(const char *title, const char *idText, int page);
int do_download(int levelId);  // body goes to "temp.qlv"
int do_vote(int levelId, char value);
int do_sendlevel(const char *path);  // file field `LEVEL`
// The level with the replay file of its clear run (file field `RUN`).
int do_sendlevel_run(const char *levelPath, const char *runPath);
int do_submit_run(int levelId, const char *runPath);  // a run for the level's board
int do_getboard(int levelId);
// Saves the run to `path` (atomically, only after a complete transfer).
int do_download_run(int runId, const char *path);

// ---- Consent and session
void setConnectionAllowed(bool allowed);
bool isConnectionAllowed();
bool isLoggedIn();
const char *getUserName();  // the stored user name (emptied by a refused login)
int getUserId();            // four raw bytes of the login answer, little-endian
void setCredentials(const char *user, const char *password);

// ---- Query parameters
void setSearchTitle(const char *text);
void setByWhom(const char *text);
void setQueryType(int type);
int getQueryType();
void setQueryLvlId(int id);
int getQueryLvlId();
int getPage();

// ---- Results (main thread)
int takeDownloadDone();  // 1 and clears when set, else 0
int downloadSucceeded();
int takeVoteDone();    // 1 and clears when set, else 0
int takeVoteResult();  // the last vote's result (NetVoteResult, NetInterface.h); stores kNetVoteNone
int getDataLength();   // length of the stored answer counting its NUL; -1 none
// Copies the stored answer (without its NUL) under the lock. 0 on success
// (also when nothing is stored: dest is then empty), 1 when the lock is missing.
int getData(std::string &dest);
int getStatus();

// The code kNetUploadFailed carries for a refusal whose second byte is not a known one.
const int kUploadCodeUnknown = 3;
// The code kNetUploadFailed carries when the transfer itself failed.
const int kUploadCodeTransferFailed = 0;

// ---- Configuration and lifetime
// The server base address; empty or null restores the settings value.
void setServerAddress(const char *address);
std::string serverAddress();
// Waits for the last worker to end (shutdown, tests). Safe when none ran.
void joinNetWorker();
// Clears every field back to its start value after joining the worker (tests).
void resetNetMan();
