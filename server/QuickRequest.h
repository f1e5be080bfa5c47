// A reader for the request the level server answers most, straight from
// the connection's read buffer: "POST <path> HTTP/1.1", a few plain headers
// and a body of Content-Length bytes, all of it received already. Anything
// it is not sure the HTTP library would read the same way (another method
// or version, a query, an escape, a header it does not know, a repeated
// one, a body still on its way) is handed back, and the library reads the
// request instead. Allocates nothing: the parts point into the bytes read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

const size_t kMaxQuickBody = 4096;  // bytes of a body read this way

struct QuickRequest {
    std::string_view contentType;  // empty when none was sent
    std::string_view body;
    size_t length = 0;  // bytes of the whole request, head and body
};

enum QuickRead {
    kQuickWhole,     // a whole plain request
    kQuickPartial,   // the start of one: more bytes may make it whole
    kQuickHandBack,  // not a plain request for the path: the library reads it
};

// Reads a request for `path` at the start of `bytes`.
QuickRead readQuickRequest(std::string_view bytes, std::string_view path, QuickRequest &request);

// Appends the answer as the HTTP library writes status 200 with `body` of
// type application/octet-stream: with "Connection: close" when `close`,
// else with the keep-alive limits.
void writeQuickAnswer(std::string &out, std::string_view body, bool close, int keepAliveSeconds,
                      int keepAliveRequests);
