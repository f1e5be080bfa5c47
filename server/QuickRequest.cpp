#include "QuickRequest.h"

#include <charconv>

namespace {

const std::string_view kLineEnd = "\r\n";
const std::string_view kMethod = "POST ";
const std::string_view kVersion = " HTTP/1.1";

// The headers a plain request may carry; any other hands it back. Only the
// first three shape the answer: the others are what the game, a browser's
// tools or a proxy in front send, and the list does not read them.
enum QuickHeader {
    kHeaderContentType,
    kHeaderContentLength,
    kHeaderConnection,
    kHeaderHost,
    kHeaderUserAgent,
    kHeaderAccept,
    kHeaderAcceptEncoding,
    kHeaderCookie,
    kHeaderRealIp,
    kHeaderForwardedFor,
    kQuickHeaderCount
};
const std::string_view kHeaderNames[kQuickHeaderCount] = {
    "content-type", "content-length", "connection",  "host",      "user-agent",
    "accept",       "accept-encoding", "cookie",     "x-real-ip", "x-forwarded-for",
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

bool sameNoCase(std::string_view text, std::string_view lowerText)
{
    if (text.size() != lowerText.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (lower(text[i]) != lowerText[i]) return false;
    return true;
}

int headerIndex(std::string_view name)
{
    for (int i = 0; i < kQuickHeaderCount; ++i)
        if (sameNoCase(name, kHeaderNames[i])) return i;
    return -1;
}

bool spaceOrTab(char c) { return c == ' ' || c == '\t'; }

// A value the library would keep as it is: no control byte, and no '%'
// (the library decodes escapes in header values).
bool plainValue(std::string_view value)
{
    for (unsigned char c : value)
        if ((c < 0x20 && c != '\t') || c == 0x7f || c == '%') return false;
    return !value.empty();
}

// The value of a header line "Name: value" when its name is `index`'s.
bool splitHeader(std::string_view line, int &index, std::string_view &value)
{
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    index = headerIndex(line.substr(0, colon));
    value = line.substr(colon + 1);
    while (!value.empty() && spaceOrTab(value.front())) value.remove_prefix(1);
    while (!value.empty() && spaceOrTab(value.back())) value.remove_suffix(1);
    return index >= 0 && plainValue(value);
}

// Content-Length as plain decimal digits, at most kMaxQuickBody.
bool bodyLength(std::string_view text, size_t &length)
{
    if (text.empty() || text.size() > 5) return false;
    length = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        length = length * 10 + (size_t)(c - '0');
    }
    return length <= kMaxQuickBody;
}

// Reads the header lines up to the empty one; `at` moves past it.
QuickRead readHeaders(std::string_view bytes, size_t &at, std::string_view (&values)[kQuickHeaderCount])
{
    bool seen[kQuickHeaderCount] = {};
    // Each header at most once, then the empty line.
    for (int lines = 0; lines <= kQuickHeaderCount; ++lines) {
        size_t end = bytes.find(kLineEnd, at);
        if (end == std::string_view::npos) return kQuickPartial;
        std::string_view line = bytes.substr(at, end - at);
        at = end + kLineEnd.size();
        if (line.empty()) return kQuickWhole;
        int index = -1;
        std::string_view value;
        if (line.find('\n') != std::string_view::npos || !splitHeader(line, index, value) || seen[index])
            return kQuickHandBack;
        seen[index] = true;
        values[index] = value;
    }
    return kQuickHandBack;
}

// Reads the request line; `at` moves past it.
QuickRead readRequestLine(std::string_view bytes, std::string_view path, size_t &at)
{
    for (std::string_view piece : {kMethod, path, kVersion, kLineEnd}) {
        std::string_view got = bytes.substr(at, piece.size());
        if (got != piece.substr(0, got.size())) return kQuickHandBack;
        if (got.size() < piece.size()) return kQuickPartial;
        at += piece.size();
    }
    return kQuickWhole;
}

void appendNumber(std::string &out, long value)
{
    char digits[24];
    std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, (size_t)(written.ptr - digits));
}

}  // namespace

QuickRead readQuickRequest(std::string_view bytes, std::string_view path, QuickRequest &request)
{
    size_t at = 0;
    QuickRead read = readRequestLine(bytes, path, at);
    std::string_view values[kQuickHeaderCount];
    if (read == kQuickWhole) read = readHeaders(bytes, at, values);
    if (read != kQuickWhole) return read;
    size_t length = 0;
    if (!bodyLength(values[kHeaderContentLength], length)) return kQuickHandBack;
    // The library closes after answering "Connection: close" and reads
    // other words its own way.
    std::string_view connection = values[kHeaderConnection];
    if (!connection.empty() && !sameNoCase(connection, "keep-alive")) return kQuickHandBack;
    if (bytes.size() - at < length) return kQuickPartial;
    request.contentType = values[kHeaderContentType];
    request.body = bytes.substr(at, length);
    request.length = at + length;
    return kQuickWhole;
}

void writeQuickAnswer(std::string &out, std::string_view body, bool close, int keepAliveSeconds,
                      int keepAliveRequests)
{
    // The library's order: its header names sorted without regard to case.
    out += "HTTP/1.1 200 OK\r\n";
    if (close) out += "Connection: close\r\n";
    out += "Content-Length: ";
    appendNumber(out, (long)body.size());
    out += kLineEnd;
    if (!body.empty()) out += "Content-Type: application/octet-stream\r\n";
    if (!close) {
        out += "Keep-Alive: timeout=";
        appendNumber(out, keepAliveSeconds);
        out += ", max=";
        appendNumber(out, keepAliveRequests);
        out += kLineEnd;
    }
    out += kLineEnd;
    out.append(body.data(), body.size());
}
