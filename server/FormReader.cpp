#include "FormReader.h"

#include <cstring>

namespace {

const std::string_view kMultipartType = "multipart/form-data";
const std::string_view kEncodedType = "application/x-www-form-urlencoded";
const std::string_view kLineEnd = "\r\n";

bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// `text` starts with `start` (lower case), whatever the case of `text`;
// when it does, `text` loses that start.
bool takeNoCase(std::string_view &text, std::string_view start)
{
    if (text.size() < start.size()) return false;
    for (size_t i = 0; i < start.size(); ++i)
        if (lower(text[i]) != start[i]) return false;
    text.remove_prefix(start.size());
    return true;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void skipSpace(std::string_view &text)
{
    while (!text.empty() && isSpace(text[0])) text.remove_prefix(1);
}

// Spaces and tabs off both ends, as the HTTP library trims form pieces.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text[0] == ' ' || text[0] == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of `digits` hex digits at text[at], or -1.
long hexAt(std::string_view text, size_t at, size_t digits)
{
    if (at + digits > text.size()) return -1;
    long value = 0;
    for (size_t i = at; i < at + digits; ++i) {
        int digit = hexDigit(text[i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

// A 16-bit code as UTF-8; the bytes written (none for a surrogate).
size_t putUtf8(long code, char *out)
{
    if (code < 0x80) {
        out[0] = (char)code;
        return 1;
    }
    if (code < 0x800) {
        out[0] = (char)(0xc0 | (code >> 6));
        out[1] = (char)(0x80 | (code & 0x3f));
        return 2;
    }
    if (code >= 0xd800 && code < 0xe000) return 0;
    out[0] = (char)(0xe0 | (code >> 12));
    out[1] = (char)(0x80 | ((code >> 6) & 0x3f));
    out[2] = (char)(0x80 | (code & 0x3f));
    return 3;
}

// Decodes %XX, %uXXXX and '+' (a space) into `out`, which holds at least
// text.size() bytes (decoding never lengthens); the bytes written. A '%'
// without its digits stays as it is.
size_t decode(std::string_view text, char *out)
{
    size_t size = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        long code = -1;
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'u') {
            if ((code = hexAt(text, i + 2, 4)) >= 0) {
                size += putUtf8(code, out + size);
                i += 5;
                continue;
            }
        } else if (text[i] == '%' && (code = hexAt(text, i + 1, 2)) >= 0) {
            out[size++] = (char)code;
            i += 2;
            continue;
        }
        out[size++] = text[i] == '+' ? ' ' : text[i];
    }
    return size;
}

// The rest of a Content-Disposition line after the name's closing quote:
// an optional filename="...", an optional filename*=..., then only space.
bool dispositionTail(std::string_view rest)
{
    std::string_view after = rest;
    skipSpace(after);
    if (after.empty()) return true;
    if (after[0] != ';') return false;
    after.remove_prefix(1);
    skipSpace(after);
    if (takeNoCase(after, "filename*=")) {
        size_t word = 0;
        while (word < after.size() && !isSpace(after[word])) ++word;
        after.remove_prefix(word);
        skipSpace(after);
        return word > 0 && after.empty();
    }
    if (!takeNoCase(after, "filename=\"")) return false;
    // The shortest filename after which the line may end.
    for (size_t quote = after.find('"'); quote != std::string_view::npos; quote = after.find('"', quote + 1)) {
        std::string_view tail = after.substr(quote + 1);
        skipSpace(tail);
        if (tail.empty()) return true;
        if (tail[0] != ';') continue;
        tail.remove_prefix(1);
        skipSpace(tail);
        if (!takeNoCase(tail, "filename*=")) continue;
        size_t word = 0;
        while (word < tail.size() && !isSpace(tail[word])) ++word;
        tail.remove_prefix(word);
        skipSpace(tail);
        if (word > 0 && tail.empty()) return true;
    }
    return false;
}

// The field name of a part header line `Content-Disposition: form-data;
// name="..."`; false for any other line.
bool dispositionName(std::string_view line, std::string_view &name)
{
    if (!takeNoCase(line, "content-disposition:")) return false;
    skipSpace(line);
    if (!takeNoCase(line, "form-data;")) return false;
    skipSpace(line);
    if (!takeNoCase(line, "name=\"")) return false;
    for (size_t quote = line.find('"'); quote != std::string_view::npos; quote = line.find('"', quote + 1)) {
        if (dispositionTail(line.substr(quote + 1))) {
            name = line.substr(0, quote);
            return true;
        }
    }
    return false;
}

// The boundary of a multipart Content-Type: everything after "boundary=",
// without its quotes.
std::string_view boundaryOf(std::string_view type)
{
    size_t at = type.find("boundary=");
    if (at == std::string_view::npos) return std::string_view();
    std::string_view boundary = type.substr(at + 9);
    if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"')
        boundary = boundary.substr(1, boundary.size() - 2);
    return boundary;
}

}  // namespace

bool isMultipartForm(std::string_view type) { return startsWith(type, kMultipartType); }

FormReader::FormReader(const char *const *names, int count) : names_(names), count_(count)
{
    if (count_ > kMaxFormNames) count_ = kMaxFormNames;
    for (bool &found : found_) found = false;
}

bool FormReader::read(std::string_view type, std::string_view body)
{
    for (int i = 0; i < count_; ++i) {
        values_[i] = std::string_view();
        found_[i] = false;
    }
    used_ = 0;
    bool multipart = isMultipartForm(type);
    // Any other body carries no fields.
    if (!multipart && !startsWith(type, kEncodedType)) return true;
    bool ok = body.size() <= kMaxFormBody && (multipart ? readMultipart(boundaryOf(type), body) : readEncoded(body));
    if (!ok)
        for (bool &found : found_) found = false;
    return ok;
}

int FormReader::wanted(std::string_view name) const
{
    for (int i = 0; i < count_; ++i)
        if (!found_[i] && name == names_[i]) return i;
    return -1;
}

void FormReader::keep(int index, std::string_view value)
{
    values_[index] = value;
    found_[index] = true;
}

// Pieces between '&'; in each, the first non-empty piece between '=' is the
// name and the last one the value; pieces are trimmed and empty ones skipped.
bool FormReader::readEncoded(std::string_view body)
{
    while (!body.empty()) {
        size_t end = body.find('&');
        std::string_view pair = trimmed(body.substr(0, end));
        body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
        std::string_view name, value;
        bool named = false;
        while (!pair.empty()) {
            size_t equals = pair.find('=');
            std::string_view piece = trimmed(pair.substr(0, equals));
            pair.remove_prefix(equals == std::string_view::npos ? pair.size() : equals + 1);
            if (piece.empty()) continue;
            if (!named)
                name = piece;
            else
                value = piece;
            named = true;
        }
        if (!named || name.size() > 3 * kMaxFormName) continue;
        char plainName[3 * kMaxFormName];
        int index = wanted(std::string_view(plainName, decode(name, plainName)));
        if (index < 0) continue;
        size_t size = decode(value, decoded_ + used_);
        keep(index, std::string_view(decoded_ + used_, size));
        used_ += size;
    }
    return true;
}

// Anything, "--boundary\r\n", then parts of header lines, an empty line and the value,
// each part ended by "\r\n--boundary" and "\r\n" (another part follows) or
// "--\r\n" (the end; anything after it is ignored).
bool FormReader::readMultipart(std::string_view boundary, std::string_view body)
{
    if (boundary.empty() || boundary.size() > 256) return false;
    // Whatever comes before the first "--boundary\r\n" is skipped.
    size_t start = 0;
    for (;; start += 2) {
        start = body.find("--", start);
        if (start == std::string_view::npos) return false;
        std::string_view rest = body.substr(start + 2);
        if (startsWith(rest, boundary) && startsWith(rest.substr(boundary.size()), kLineEnd)) break;
    }
    body.remove_prefix(start + boundary.size() + 4);
    for (;;) {
        std::string_view name;
        bool named = false;
        for (;;) {
            size_t end = body.find(kLineEnd);
            if (end == std::string_view::npos) return false;
            std::string_view line = body.substr(0, end);
            body.remove_prefix(end + 2);
            if (line.empty()) break;
            std::string_view lineName;
            if (dispositionName(line, lineName)) {
                name = lineName;
                named = true;
            }
        }
        // The value runs to "\r\n--boundary".
        size_t end = 0;
        for (;; ++end) {
            end = body.find("\r\n--", end);
            if (end == std::string_view::npos) return false;
            if (startsWith(body.substr(end + 4), boundary)) break;
        }
        int index = named ? wanted(name) : -1;
        if (index >= 0) keep(index, body.substr(0, end));
        body.remove_prefix(end + 4 + boundary.size());
        if (startsWith(body, "--\r\n")) return true;
        if (!startsWith(body, kLineEnd)) return false;
        body.remove_prefix(2);
    }
}
