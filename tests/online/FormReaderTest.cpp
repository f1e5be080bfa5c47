// The server's own reader of the list request's form: what it reads from
// each body, and that it reads what the HTTP library's form reader reads
// from the same body (the list answers must not change with the reader).
#include <httplib.h>

#include <string>

#include <gtest/gtest.h>

#include "FormReader.h"

namespace {

// The four names the readers are asked for, in the order each joined reading lists them;
// kNameCount must equal the array's length because FormReader is handed the count separately.
const char *const kNames[] = {"TITLE", "OPTION", "page", "BY_WHOM"};
const int kNameCount = 4;
// The boundary "xyz" is what the "--xyz" delimiter lines built by part() and kEnd refer to.
const char *const kMultipart = "multipart/form-data; boundary=xyz";
const char *const kEncoded = "application/x-www-form-urlencoded";

// A connection that reads `input` and drops what is written.
class StringStream : public httplib::Stream {
public:
    // read() hands out input_ from at_ onward; once at_ reaches the end, copy returns 0, which
    // ends the input. For example, a 10-byte input read 4 bytes at a time yields 4, 4, 2, then 0.
    explicit StringStream(const std::string &input) : input_(input) {}
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char *ptr, size_t size) override
    {
        size_t n = input_.copy(ptr, size, at_);
        at_ += n;
        return (ssize_t)n;
    }
    // Writes report every byte as sent, so the library's response goes nowhere without failing.
    ssize_t write(const char *, size_t size) override { return (ssize_t)size; }
    void get_remote_ip_and_port(std::string &ip, int &port) const override { ip = "127.0.0.1", port = 1; }
    void get_local_ip_and_port(std::string &ip, int &port) const override { ip = "127.0.0.1", port = 2; }
    socket_t socket() const override { return 0; }

private:
    std::string input_;
    size_t at_ = 0;
};

// What the HTTP library reads from a form: "refused", or each name's
// value ("-" for a field not sent) joined by '|'.
class LibraryForm : public httplib::Server {
public:
    LibraryForm()
    {
        // The handler runs only for a request the library accepted, so a refused body leaves read_
        // at the "refused" that read() preset. A field may be stored as a file or as a param, so
        // both are checked, file first.
        Post("/form", [this](const httplib::Request &request, httplib::Response &) {
            read_.clear();
            for (const char *name : kNames) {
                if (request.has_file(name))
                    read_ += request.get_file_value(name).content;
                else if (request.has_param(name))
                    read_ += request.get_param_value(name);
                else
                    read_ += "-";
                // Every name, present or not, is followed by '|', so a full reading looks like
                // "Lake|1|2|-|".
                read_ += '|';
            }
        });
    }
    // Builds one POST with the given type and a Content-Length equal to the body's size, then lets
    // the server parse and dispatch it straight from the StringStream, with no socket or listening
    // port.
    std::string read(const std::string &type, const std::string &body)
    {
        // Preset before processing: if the library rejects the request, the handler never
        // overwrites it.
        read_ = "refused";
        StringStream stream("POST /form HTTP/1.1\r\nContent-Type: " + type +
                            "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        bool closed = false;
        process_request(stream, true, closed, nullptr);
        return read_;
    }

private:
    std::string read_;
};

// Gives the same format as LibraryForm::read, so one expected string checks both readers; a read
// that fails gives "refused", and a name the body lacks gives "-".
std::string ourRead(const std::string &type, const std::string &body)
{
    FormReader form(kNames, kNameCount);
    if (!form.read(type, body)) return "refused";
    std::string read;
    for (int i = 0; i < kNameCount; ++i) {
        read += form.has(i) ? std::string(form.value(i)) : std::string("-");
        read += '|';
    }
    return read;
}

// One part: a delimiter line, one header, a blank line, then the value and a CRLF. That CRLF
// belongs to the next delimiter, not to the value, so field("TITLE", "") carries an empty value.
std::string part(const std::string &disposition, const std::string &value)
{
    return "--xyz\r\nContent-Disposition: " + disposition + "\r\n\r\n" + value + "\r\n";
}

std::string field(const char *name, const std::string &value)
{
    return part("form-data; name=\"" + std::string(name) + "\"", value);
}

// The closing delimiter, the boundary followed by "--".
const std::string kEnd = "--xyz--\r\n";
const std::string kPage = field("page", "2");

struct FormCase {
    const char *name;
    std::string type;
    std::string body;
    const char *read;  // TITLE|OPTION|page|BY_WHOM|, "-" for a missing one
};

// Both readers read these bodies so (or both refuse them).
const FormCase kCases[] = {
    {"the game's form", kMultipart, field("TITLE", "Lake") + field("OPTION", "1") + kPage + kEnd, "Lake|1|2|-|"},
    {"empty and binary values", kMultipart,
     field("TITLE", "") + field("BY_WHOM", "a\x01\r\n-b\r\n--xy") + kEnd, "|-|-|a\x01\r\n-b\r\n--xy|"},
    {"first field of a name wins", kMultipart, field("page", "1") + field("page", "9") + kEnd, "-|-|1|-|"},
    {"file part, header case, extra headers", kMultipart,
     "--xyz\r\ncontent-type: text/plain\r\nCONTENT-DISPOSITION:form-data;  name=\"TITLE\"; filename=\"t.txt\"\r\n\r\n"
     "Hill\r\n" + kEnd, "Hill|-|-|-|"},
    {"quoted boundary", "multipart/form-data; boundary=\"xyz\"", kPage + kEnd, "-|-|2|-|"},
    {"epilogue after the end", kMultipart, kPage + kEnd + "whatever\r\n--xyz\r\n", "-|-|2|-|"},
    {"a part without a name", kMultipart, part("form-data", "x") + kPage + kEnd, "-|-|2|-|"},
    {"only the end", kMultipart, kEnd, "refused"},
    {"value holding the boundary", kMultipart, field("TITLE", "a\r\n--xyzz") + kEnd, "refused"},
    {"end without its line end", kMultipart, kPage + "--xyz--", "refused"},
    {"cut in a value", kMultipart, "--xyz\r\nContent-Disposition: form-data; name=\"page\"\r\n\r\n12", "refused"},
    {"cut in the headers", kMultipart, "--xyz\r\nContent-Disposition: form-data; name=\"pa", "refused"},
    {"preamble before the first boundary", kMultipart, "--xyzz\r\n--x\r\n" + kPage + kEnd, "-|-|2|-|"},
    {"no opening boundary", kMultipart, "--xy\r\nContent-Disposition: form-data; name=\"page\"\r\n\r\n2\r\n" + kEnd,
     "refused"},
    {"junk after a boundary", kMultipart, "--xyz\r\n" + std::string("Content-Disposition: form-data; name=\"page\"") +
                                             "\r\n\r\n2\r\n--xyzjunk", "refused"},
    {"no boundary in the type", "multipart/form-data", kPage + kEnd, "refused"},
    {"empty body", kMultipart, "", "refused"},
    {"url-encoded", kEncoded, "TITLE=Lake+Side&OPTION=2&page=3&BY_WHOM=ann", "Lake Side|2|3|ann|"},
    {"url-encoded escapes", kEncoded, "TITLE=%41%2b%zz%&%70age=%u00e9%u20AC", "A+%zz%|-|\xc3\xa9\xe2\x82\xac|-|"},
    {"url-encoded pieces trimmed, empty ones skipped", kEncoded, "&& TITLE = x &page==4&OPTION", "x||4|-|"},
    {"url-encoded first wins", kEncoded, "page=1&page=2", "-|-|1|-|"},
    {"another type carries no fields", "text/plain", "TITLE=Lake", "-|-|-|-|"},
};

TEST(FormReader, ReadsWhatTheLibraryReads)
{
    LibraryForm library;
    for (const FormCase &c : kCases) {
        // Each reader is compared with the expected string on its own, so the readers agree
        // whenever both tests pass; the case name labels any failure.
        EXPECT_EQ(ourRead(c.type, c.body), c.read) << c.name;
        EXPECT_EQ(library.read(c.type, c.body), c.read) << c.name << " (the library)";
    }
}

TEST(FormReader, RefusesBodiesOverItsSizeWholly)
{
    // An empty BY_WHOM field whose value is then padded with x's to grow the body.
    std::string filler = field("BY_WHOM", "");
    std::string body = kPage + filler + kEnd;
    // The insert point, kEnd.size() + 2 bytes before the end, lies just before the CRLF that ends
    // the filler's empty value, so the x's become BY_WHOM's value and the body reaches exactly
    // kMaxFormBody bytes.
    body.insert(body.size() - kEnd.size() - 2, kMaxFormBody - body.size(), 'x');
    ASSERT_EQ(body.size(), kMaxFormBody);
    // Only the first three fields are checked, since BY_WHOM now holds the long run of x's.
    EXPECT_EQ(ourRead(kMultipart, body).substr(0, 6), "-|-|2|");
    // One more x makes the body kMaxFormBody + 1 bytes.
    body.insert(body.size() - kEnd.size() - 2, "x");
    EXPECT_EQ(ourRead(kMultipart, body), "refused") << "one byte over";

    // Decoded values fill the reader's buffer at most as far as the body.
    std::string encoded = "TITLE=" + std::string(kMaxFormBody - 6, 'a');
    // The body is exactly kMaxFormBody bytes; its reading is the kMaxFormBody - 6 a's followed by
    // "|-|-|-|", 7 more characters.
    EXPECT_EQ(ourRead(kEncoded, encoded).size(), kMaxFormBody - 6 + 7);
    // One byte over the limit refuses the whole body, not just its tail.
    EXPECT_EQ(ourRead(kEncoded, encoded + "a"), "refused");
    // A long name is no wanted name, however it decodes.
    EXPECT_EQ(ourRead(kEncoded, std::string(2000, '+') + "=1&page=5"), "-|-|5|-|");
}

}  // namespace
