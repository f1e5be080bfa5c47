// The ids of the events the network client posts into state queues (see
// NetMan.h for who receives which). The login answers are the LoginAnswer
// values.
#pragma once

enum NetEvent {
    kNetLoginStarted = -1,     // requesting state
    kNetTransferDone = 10,     // requesting state (login) / "online-browser" (query)
    kNetTransferFailed = 11,   // requesting state (login) / "online-browser" (query)
    kNetLoginAccepted = 0,     // "login-state"
    kNetLoginRefused = 1,      // "login-state": wrong name or password
    kNetLoginLocked = 2,       // "login-state": the name is locked
    kNetLoginCoolingDown = 3,  // "login-state": too many tries, wait
    kNetLoginUnreadable = 11,  // "login-state": the answer made no sense
    kNetQueryStarted = -21,    // "online-browser"
    kNetQueryListed = 20,      // "online-browser": the answer holds a list
    kNetQueryEmpty = 21,       // "online-browser": no list (or the transfer failed)
    kNetUploadStarted = -31,   // requesting state
    kNetUploadDone = 30,       // requesting state
    kNetUploadFailed = 31,     // requesting state; arg1 = upload code
    kNetVoteStarted = -41,     // requesting state
};

// The login screen is the requesting state of its own login: it takes a failed
// transfer as an answer it cannot read.
static_assert(kNetLoginUnreadable == kNetTransferFailed, "a failed login transfer reads as an unreadable answer");
