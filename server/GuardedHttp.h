// An HTTP server that holds off slow and greedy clients. It is the HTTP
// library's server with its connection loop replaced:
// - a whole request (headers and body) must arrive within requestSeconds,
//   however slowly it trickles in;
// - no request may carry more than maxRequestBytes, however it is sent
//   (Content-Length or chunked);
// - one address (an IPv6 client: one /64 network) holds at most perAddress
//   open connections; one more is answered 503 and closed;
// - every answer leaves in one write with TCP_NODELAY set, so keep-alive
//   requests do not wait on delayed acknowledgements;
// - the listen backlog is raised to `backlog` after binding;
// - a plain request for the quick path that is whole in the read buffer is
//   answered without the library (QuickRequest.h), the same bytes as the
//   library would send; anything else goes to the library.
#pragma once

#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "QuickRequest.h"

class DeadlineStream;

// Answers a request read by the quick path: true with the body of its
// status 200 answer; false leaves the request to the HTTP library (nothing
// may have been done for it then). Called on the connection's thread.
typedef std::function<bool(const QuickRequest &request, const std::string &remoteIp, std::string &body)>
    QuickAnswer;

struct ConnectionLimits {
    int requestSeconds = 5;       // to read one whole request
    int keepAliveSeconds = 5;     // idle wait for the next request on a connection
    int keepAliveRequests = 100;  // requests on one connection
    int perAddress = 16;          // open connections from one address
    int workers = 64;             // connections served at once
    int backlog = 1024;           // connections waiting to be accepted
    size_t maxRequestBytes = 1 << 20;
};

// The key limits count an address under: an IPv4 address as it is, an
// IPv6 address as its /64 network ("2001:db8:1:2::/64"), since one client
// commonly holds a whole /64; an IPv4 address written as IPv6 is IPv4.
// Anything else comes back unchanged.
std::string limitAddress(const std::string &address);

class GuardedHttpServer : public httplib::Server {
public:
    GuardedHttpServer();
    void setLimits(const ConnectionLimits &limits);
    // After binding: raises the listen backlog; false when that fails.
    bool raiseBacklog();
    // True while answering a request on this thread whose bytes passed
    // maxRequestBytes (its body was not read whole).
    static bool requestTooLarge();
    // Marks the request on this thread as refused for its size: its body is
    // not read as the next request, the connection closes after the answer.
    static void markRequestTooLarge();
    // Connections currently open from the address.
    int openConnections(const std::string &address);
    // Called with each request once its headers are read, before its body.
    void setRequestSetup(const std::function<void(httplib::Request &)> &setup) { setup_ = setup; }
    // POST requests for `path` go to `answer` when they can (see QuickAnswer).
    // Set before serving begins.
    void setQuickAnswer(const std::string &path, const QuickAnswer &answer);

private:
    bool process_and_close_socket(socket_t sock) override;
    bool answerQuickly(DeadlineStream &stream, const std::string &remoteIp, bool last);
    bool admit(const std::string &address);
    void release(const std::string &address);

    ConnectionLimits limits_;
    std::mutex lock_;                  // guards open_
    std::map<std::string, int> open_;  // open connections per address
    std::function<void(httplib::Request &)> setup_;
    std::string quickPath_;
    QuickAnswer quickAnswer_;
};
