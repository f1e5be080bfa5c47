// The list request read by the server's connection loop instead of the
// HTTP library: what it takes it reads as the library does, what it is not
// sure of it hands back, and on the wire its answers and log lines are the
// library's, byte for byte.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "OnlineFixture.h"
#include "MemoryStream.h"
#include "QuickRequest.h"

namespace {

// The path both readers are asked for; readByLibrary registers its handler on it alone, so a
// request for another path reaches no handler there.
const char *const kPath = "/quillo/test_getlevels.php";

// What the HTTP library made of a request for the list path.
struct LibraryRead {
    // Set only when the library routed the request to the handler; the test asserts it, so a
    // request the library sends elsewhere fails the case instead of comparing empty fields.
    bool handled = false;
    std::string contentType, body, answer;
    // How many parameters the library made of the request; the test expects none, so the body was
    // not turned into form fields.
    size_t params = 0;
};

// The library's own reading of `bytes` (with the list's form kept raw, as
// the server keeps it) and its answer "0abc".
LibraryRead readByLibrary(const std::string &bytes, bool close)
{
    // The subclass only lifts process_request into reach, so a request can be fed from memory
    // without a socket.
    struct Http : httplib::Server {
        using httplib::Server::process_request;
    } http;
    // These two limits must stay equal to the 5 and 100 that the test passes to writeQuickAnswer,
    // or the two answers can differ in their keep-alive part.
    http.set_keep_alive_max_count(100);
    http.set_keep_alive_timeout(5);
    LibraryRead read;
    // The handler records what the library read and answers "0abc", the same body the test hands
    // writeQuickAnswer.
    http.Post(kPath, [&](const httplib::Request &request, httplib::Response &response) {
        read.handled = true;
        read.body = request.body;
        read.params = request.params.size();
        response.set_content("0abc", "application/octet-stream");
    });
    // The stream reads from `bytes` and gathers the library's written answer in `output`, which
    // becomes `read.answer` below.
    MemoryStream stream(bytes);
    bool closed = false;
    // The callback records the content type and then erases it, before the handler sees the
    // request, so the library does not read the form in the body as parameters.
    http.process_request(stream, close, closed, [&](httplib::Request &request) {
        read.contentType = request.get_header_value("Content-Type");
        request.headers.erase("Content-Type");
    });
    read.answer = stream.output;
    return read;
}

// One multipart field, OPTION set to 1, using boundary "b" as kMultipart declares.
const std::string kForm = "--b\r\nContent-Disposition: form-data; name=\"OPTION\"\r\n\r\n1\r\n--b--\r\n";

// Content-Length is always counted from `body`, so callers give only the headers, each ending in
// CRLF; an empty body gives "Content-Length: 0". Cases that need a wrong or missing length build
// their bytes by hand.
std::string request(const std::string &headers, const std::string &body = kForm,
                    const std::string &line = "POST /quillo/test_getlevels.php HTTP/1.1")
{
    return line + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct ReadCase {
    const char *name;
    std::string bytes;
    QuickRead expected;
};

// Its boundary "b" must match the one in kForm for the library to see the same form.
const std::string kMultipart = "Content-Type: multipart/form-data; boundary=b\r\n";

// Three groups follow: requests the reader must take whole, prefixes it must wait on, and requests
// it must hand back to the library.
const ReadCase kReadCases[] = {
    {"as the game sends it", request("Host: x\r\nAccept: */*\r\n" + kMultipart), kQuickWhole},
    {"names in any case, spaces around values", request("hOsT:x\r\ncontent-TYPE: \t multipart/form-data; boundary=b \r\n"),
     kQuickWhole},
    {"a proxy's and a browser's headers",
     request("X-Real-IP: 10.0.0.2\r\nX-Forwarded-For: 10.0.0.2\r\nUser-Agent: a\r\nAccept-Encoding: gzip\r\n"
             "Cookie: qsession=abc\r\nConnection: Keep-Alive\r\n" + kMultipart),
     kQuickWhole},
    {"no content type", request("Host: x\r\n"), kQuickWhole},
    {"an empty body", request(kMultipart, ""), kQuickWhole},
    {"the next request right behind", request(kMultipart) + request(kMultipart), kQuickWhole},
    {"a url-encoded form", request("Content-Type: application/x-www-form-urlencoded\r\n", "OPTION=1&page=2"),
     kQuickWhole},

    {"the first byte", "P", kQuickPartial},
    {"half the request line", "POST /quillo/test_get", kQuickPartial},
    {"the head without its end", request(kMultipart).substr(0, 80), kQuickPartial},
    {"the head without the body", request(kMultipart).substr(0, request(kMultipart).size() - kForm.size()),
     kQuickPartial},
    {"a body one byte short", request(kMultipart).substr(0, request(kMultipart).size() - 1), kQuickPartial},

    {"another path", request(kMultipart, kForm, "POST /quillo/test_login.php HTTP/1.1"), kQuickHandBack},
    {"a query", request(kMultipart, kForm, "POST /quillo/test_getlevels.php?page=2 HTTP/1.1"), kQuickHandBack},
    {"an escaped path", request(kMultipart, kForm, "POST /quillo/test%5Fgetlevels.php HTTP/1.1"), kQuickHandBack},
    {"GET", request(kMultipart, kForm, "GET /quillo/test_getlevels.php HTTP/1.1"), kQuickHandBack},
    {"HTTP/1.0", request(kMultipart, kForm, "POST /quillo/test_getlevels.php HTTP/1.0"), kQuickHandBack},
    {"a line ending in LF alone", "POST /quillo/test_getlevels.php HTTP/1.1\n", kQuickHandBack},
    {"Connection: close", request("Connection: close\r\n" + kMultipart), kQuickHandBack},
    {"Expect: 100-continue", request("Expect: 100-continue\r\n" + kMultipart), kQuickHandBack},
    {"a range", request("Range: bytes=0-1\r\n" + kMultipart), kQuickHandBack},
    {"a header it does not know", request("X-Quillo-Raw-Form: text/plain\r\n" + kMultipart), kQuickHandBack},
    {"a chunked body",
     "POST /quillo/test_getlevels.php HTTP/1.1\r\nTransfer-Encoding: chunked\r\n" + kMultipart + "\r\n0\r\n\r\n",
     kQuickHandBack},
    {"no length", "POST /quillo/test_getlevels.php HTTP/1.1\r\n" + kMultipart + "\r\n", kQuickHandBack},
    {"two lengths", request("Content-Length: 3\r\n" + kMultipart), kQuickHandBack},
    {"two content types", request(kMultipart + kMultipart), kQuickHandBack},
    {"a length with a sign",
     "POST /quillo/test_getlevels.php HTTP/1.1\r\nContent-Length: +5\r\n\r\nOPTION", kQuickHandBack},
    {"a length past the body limit",
     "POST /quillo/test_getlevels.php HTTP/1.1\r\nContent-Length: " + std::to_string(kMaxQuickBody + 1) + "\r\n\r\n",
     kQuickHandBack},
    {"an escape in a value", request("Content-Type: multipart/form-data; boundary=%62\r\n"), kQuickHandBack},
    {"a control byte in a value", request("Host: a\x01\r\n" + kMultipart), kQuickHandBack},
    {"an empty value", request("Host:\r\n" + kMultipart), kQuickHandBack},
    {"a space before the colon", request("Content-Type : text/plain\r\n"), kQuickHandBack},
    {"a line without a colon", request("Host x\r\n" + kMultipart), kQuickHandBack},
    {"an LF inside the head", request("Host: x\nAccept: y\r\n" + kMultipart), kQuickHandBack},
    {"a repeated header", request("Accept: */*\r\nAccept: */*\r\n" + kMultipart), kQuickHandBack},
};

TEST(QuickRequestReader, TakesOnlyWhatTheLibraryReadsTheSameAndWaitsForTheRest)
{
    for (const ReadCase &c : kReadCases) {
        QuickRequest quick;
        ASSERT_EQ(readQuickRequest(c.bytes, kPath, quick), c.expected) << c.name;
        // Partial and handed-back cases only check the outcome; the library comparison needs a
        // request the reader took whole.
        if (c.expected != kQuickWhole) continue;
        // quick.length is how many bytes the reader took; in "the next request right behind" it
        // covers only the first request, so the library is given that one alone.
        std::string own = c.bytes.substr(0, quick.length);
        // The library, given exactly this request, reads the same parts.
        for (bool close : {false, true}) {
            LibraryRead library = readByLibrary(own, close);
            ASSERT_TRUE(library.handled) << c.name;
            EXPECT_EQ(library.contentType, quick.contentType) << c.name;
            EXPECT_EQ(library.body, quick.body) << c.name;
            EXPECT_EQ(library.params, 0u) << c.name;
            std::string answer;
            writeQuickAnswer(answer, "0abc", close, 5, 100);
            EXPECT_EQ(answer, library.answer) << c.name << (close ? ", closing" : ", kept alive");
        }
    }
    // The next request behind the first is left in the buffer.
    QuickRequest first;
    // Four bytes of a next request follow a whole one; the reader must stop at the end that
    // Content-Length gives and leave them.
    std::string two = request(kMultipart) + "POST";
    ASSERT_EQ(readQuickRequest(two, kPath, first), kQuickWhole);
    EXPECT_EQ(two.substr(first.length), "POST");
}

// Reads answers off a connection until `count` are whole (by their
// Content-Length) or nothing more comes within a second.
std::string readAnswers(int fd, int count)
{
    std::string got;
    char buffer[4096];
    pollfd wait = {fd, POLLIN, 0};
    for (;;) {
        int whole = 0;
        size_t at = 0, head;
        // Each pass counts whole answers from the start of `got`, so an answer split across reads
        // is counted only once all its body is in.
        while ((head = got.find("\r\n\r\n", at)) != std::string::npos) {
            size_t length = got.find("Content-Length: ", at);
            // A Content-Length found past this head's end belongs to a later answer, so counting
            // stops there.
            if (length == std::string::npos || length > head) break;
            // 16 is the length of "Content-Length: "; a head ending at 100 with length 4 gives an
            // answer that ends at 108.
            size_t end = head + 4 + (size_t)atol(got.c_str() + length + 16);
            if (end > got.size()) break;
            ++whole;
            at = end;
        }
        // poll waits at most 1000 ms, so a server that sends fewer answers than asked for ends the
        // read after a second rather than hanging.
        if (whole >= count || poll(&wait, 1, 1000) <= 0) return got;
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // recv returning 0 means the server closed the connection, which the closing cases expect.
        if (n <= 0) return got;
        got.append(buffer, (size_t)n);
    }
}

int connectTo(const std::string &address)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    // Only the port is taken, from the text after the last colon; the host is always loopback.
    to.sin_port = htons((uint16_t)atoi(address.c_str() + address.rfind(':') + 1));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, (sockaddr *)&to, sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The bytes a connection gets back for `pieces` sent one after another (a
// short pause between them), and the log lines without their time.
struct Exchange {
    std::string answers, log;
};

Exchange exchange(const std::string &address, const std::vector<std::string> &pieces, int answers)
{
    Exchange got;
    // The servers' log lines land on this process's stdout, so capturing it around the exchange
    // gathers the lines for this connection's requests.
    testing::internal::CaptureStdout();
    int fd = connectTo(address);
    EXPECT_GE(fd, 0);
    for (size_t i = 0; fd >= 0 && i < pieces.size(); ++i) {
        // The pause lets each piece arrive as its own read, so the server must join a request
        // split across reads.
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        send(fd, pieces[i].data(), pieces[i].size(), MSG_NOSIGNAL);
    }
    if (fd >= 0) {
        got.answers = readAnswers(fd, answers);
        close(fd);
    }
    std::string log = testing::internal::GetCapturedStdout();
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        // Each line loses its first 20 characters; std::min keeps a line shorter than that from
        // being cut past its end, leaving it empty.
        got.log += log.substr(std::min(at + 20, end), end - std::min(at + 20, end)) + "\n";  // past "date time "
        at = end + 1;
    }
    return got;
}

class QuickLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter gives each test its own data directory.
        static int run = 0;
        tileset_ = makeFixtureTileSet();
        std::string dataDir = "server-quick-" + std::to_string(++run);
        ServerConfig config;
        config.cheapHashes = true;
        config.logRequests = true;
        // With three requests a connection, the third answer of a connection closes it, which the
        // "three at once" and "one by one" cases rely on.
        config.limits.keepAliveRequests = 3;
        ASSERT_TRUE(quick.start(dataDir, config));
        // The same database through the HTTP library alone.
        config.quickLists = false;
        // The library-only server reads the quick server's database file, so both answer from the
        // same levels.
        config.dbPath = dataDir + "/quillo.db";
        ASSERT_TRUE(library.start(dataDir + "-library", config, false));
    }
    void TearDown() override
    {
        // Both servers are stopped before the tile set is cleared and deleted.
        quick.stop();
        library.stop();
        setCurrentTileSet(nullptr);
        delete tileset_;
    }
    // Logs in and uploads 25 levels (their log lines are dropped).
    void fill()
    {
        // Capturing stdout here throws away the upload log lines, so they never mix into an
        // exchange's capture.
        testing::internal::CaptureStdout();
        fillStore();
        testing::internal::GetCapturedStdout();
    }
    void fillStore()
    {
        httplib::Client client(quick.address());
        httplib::MultipartFormDataItems login = {{"user_name", "ann", "", ""}, {"user_password", "pw", "", ""}};
        auto logged = client.Post("/quillo/test_login.php", login);
        ASSERT_TRUE(logged && logged->body[0] == '0');
        std::string session = logged->get_header_value("Set-Cookie");
        // Only the cookie's name and value are kept, everything from the first ';' on is dropped.
        session = session.substr(0, session.find(';'));
        for (int i = 0; i < 25; ++i) {
            httplib::MultipartFormDataItems form = {{"Smola", "kv gdi ktv.", "", ""},
                                                    {"LEVEL", rollLevelFile(i, false, 1), "up.qlv", ""}};
            auto stored = client.Post("/quillo/test_lvlupload.php", {{"Cookie", session}}, form);
            ASSERT_TRUE(stored && stored->body[0] == '0') << (stored ? stored->body : "no answer");
        }
    }

    ServerRunner quick, library;
    RTileSet *tileset_ = nullptr;
};

struct WireCase {
    const char *name;
    std::vector<std::string> pieces;
    int answers;
};

TEST_F(QuickLists, AnswersAndLogLinesAreTheLibrarysByteForByte)
{
    fill();
    const std::string game = request("Host: x\r\nAccept: */*\r\n" + kMultipart);
    const std::string page2 =
        request(kMultipart, "--b\r\nContent-Disposition: form-data; name=\"page\"\r\n\r\n2\r\n--b--\r\n");
    const std::string search = request("Content-Type: application/x-www-form-urlencoded\r\n", "TITLE=Roll+1&page=1");
    // The game's request without its body, to send the head and the body apart.
    const std::string head = game.substr(0, game.size() - kForm.size());
    const WireCase cases[] = {
        {"as the game sends it", {game}, 1},
        {"a second page", {page2}, 1},
        {"a url-encoded search", {search}, 1},
        {"a form the reader refuses", {request("Content-Type: text/plain\r\n")}, 1},
        {"the head and the body apart", {head, kForm}, 1},
        {"the request line in two", {game.substr(0, 10), game.substr(10)}, 1},
        {"three at once, the last closing the connection", {game + page2 + search}, 3},
        {"one by one up to the keep-alive limit", {game, page2, search}, 3},
        {"handed back: closing", {request("Connection: close\r\n" + kMultipart)}, 1},
        {"handed back: a query", {request(kMultipart, kForm, "POST /quillo/test_getlevels.php?page=2 HTTP/1.1")}, 1},
        {"handed back, then one it reads", {request("Range: bytes=0-3\r\n" + kMultipart) + game}, 2},
        {"handed back: another path", {request(kMultipart, kForm, "POST /quillo/test_dl.php HTTP/1.1")}, 1},
    };
    for (const WireCase &c : cases) {
        // The library-only server answers first; both then get identical pieces and are expected
        // to write identical bytes and log lines.
        Exchange fromLibrary = exchange(library.address(), c.pieces, c.answers);
        Exchange fromQuick = exchange(quick.address(), c.pieces, c.answers);
        // The library's answer must start with a status line, so two empty exchanges cannot pass
        // as equal.
        ASSERT_EQ(fromLibrary.answers.substr(0, 9), "HTTP/1.1 ") << c.name;
        EXPECT_EQ(fromQuick.answers, fromLibrary.answers) << c.name;
        EXPECT_EQ(fromQuick.log, fromLibrary.log) << c.name;
        // The log must hold a request line, so two empty logs cannot pass as equal.
        EXPECT_NE(fromQuick.log.find(" POST /quillo/"), std::string::npos) << c.name << ": no log line";
    }
}

}  // namespace
