// The level server's quick reader of list requests against the HTTP
// library: whatever bytes the quick reader takes as a whole request, the
// library must read as the same request (path, form type, body, no query)
// and answer with the very bytes the quick path writes. A difference aborts.
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "MemoryStream.h"
#include "QuickRequest.h"

namespace {

const char *const kPath = "/quillo/test_getlevels.php";
const char *const kBody = "0abc";

struct LibraryHttp : httplib::Server {
    using httplib::Server::process_request;
};

void differ(const char *what, const std::string &input)
{
    fprintf(stderr, "quick request fuzz: %s differs for %zu bytes\n", what, input.size());
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string input((const char *)data, size);
    QuickRequest quick;
    QuickRead read = readQuickRequest(input, kPath, quick);
    if (read != kQuickWhole) return 0;
    if (quick.length > input.size() || quick.body.size() > kMaxQuickBody) differ("length", input);
    std::string request = input.substr(0, quick.length);
    bool close = size % 2 == 1;
    LibraryHttp http;
    http.set_keep_alive_max_count(100);
    http.set_keep_alive_timeout(5);
    bool handled = false;
    std::string type, body;
    size_t params = 0;
    http.Post(kPath, [&](const httplib::Request &got, httplib::Response &response) {
        handled = true;
        body = got.body;
        params = got.params.size();
        response.set_content(kBody, "application/octet-stream");
    });
    MemoryStream stream(request);
    bool closed = false;
    // The list's form stays raw, as the server keeps it.
    http.process_request(stream, close, closed, [&](httplib::Request &got) {
        type = got.get_header_value("Content-Type");
        got.headers.erase("Content-Type");
    });
    if (!handled || (closed && !close) || params != 0) differ("the request", input);
    if (type != quick.contentType) differ("the form type", input);
    if (body != quick.body) differ("the body", input);
    std::string answer;
    writeQuickAnswer(answer, kBody, close, 5, 100);
    if (answer != stream.output) differ("the answer", input);
    return 0;
}
