// The game's single-byte character set and conversion from UTF-8.
//
// Text in the game is one byte per character. Codes 32..126 are ASCII,
// 127 is an empty cell, 128..137 hold the Serbian Latin letters and
// 138..141 a few typographic signs; 10 is a line break. The font sheet has
// a glyph for each of the codes 32..141. The full table is in
// assets/charmap.md; keep the two in step.
#pragma once

#include <cstdint>
#include <string>

// Unicode code points of the characters at codes 128..141, in code order.
static const uint32_t kCharMapExtra[14] = {
    0x010D,  // 128 c with caron
    0x0107,  // 129 c with acute
    0x0111,  // 130 d with stroke
    0x0161,  // 131 s with caron
    0x017E,  // 132 z with caron
    0x010C,  // 133 C with caron
    0x0106,  // 134 C with acute
    0x0110,  // 135 D with stroke
    0x0160,  // 136 S with caron
    0x017D,  // 137 Z with caron
    0x00AB,  // 138 left guillemet
    0x00BB,  // 139 right guillemet
    0x00A9,  // 140 copyright sign
    0x2026,  // 141 horizontal ellipsis
};

// First and last code with a glyph in the font.
static const int kCharMapFirst = 32;
static const int kCharMapLast = 141;

// The game code for a Unicode code point, or -1 when the set has none.
// Line breaks and tabs are kept (tabs become spaces); a few look-alikes
// (curly quotes, dashes, no-break space) fold into their ASCII forms.
inline int unicodeToGameChar(uint32_t cp)
{
    if (cp == '\n') return '\n';
    if (cp == '\t') return ' ';
    if (cp >= 32 && cp < 127) return (int)cp;
    for (int i = 0; i < 14; ++i)
        if (kCharMapExtra[i] == cp) return 128 + i;
    switch (cp) {
    case 0x00A0:
        return ' ';  // no-break space
    case 0x2018:
    case 0x2019:
        return '\'';  // curly single quotes
    case 0x201C:
    case 0x201D:
    case 0x201E:
        return '"';
    case 0x2013:
    case 0x2014:
        return '-';  // en and em dash
    default:
        return -1;
    }
}

// The Unicode code point shown for a game code (0 for codes without a glyph).
inline uint32_t gameCharToUnicode(unsigned char c)
{
    if (c == '\n') return '\n';
    if (c >= 32 && c < 127) return c;
    if (c >= 128 && c <= kCharMapLast) return kCharMapExtra[c - 128];
    return 0;
}

// Decodes one UTF-8 sequence starting at s[*pos] (len bytes in all), moves
// *pos past it and returns the code point. Malformed or truncated input
// yields 0xFFFD and skips one byte, so decoding never reads past len.
inline uint32_t decodeUtf8(const unsigned char *s, size_t len, size_t *pos)
{
    size_t i = *pos;
    unsigned char b = s[i];
    *pos = i + 1;
    if (b < 0x80) return b;
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
    if (extra == 0 || i + extra >= len) return 0xFFFD;
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char c = s[i + k];
        if ((c & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (c & 0x3F);
    }
    *pos = i + 1 + extra;
    return cp;
}

// Converts UTF-8 text to game text. Characters outside the set become
// `missing` (skipped when it is 0); *unknown, when given, counts them.
inline std::string utf8ToGameText(const std::string &utf8, char missing = '?', int *unknown = nullptr)
{
    std::string out;
    const unsigned char *s = (const unsigned char *)utf8.data();
    size_t pos = 0;
    while (pos < utf8.size()) {
        uint32_t cp = decodeUtf8(s, utf8.size(), &pos);
        if (cp == '\r') continue;
        int c = unicodeToGameChar(cp);
        if (c < 0) {
            if (unknown) ++*unknown;
            if (missing) out += missing;
            continue;
        }
        out += (char)c;
    }
    return out;
}

// Converts game text back to UTF-8 (codes without a glyph are dropped).
inline std::string gameTextToUtf8(const std::string &text)
{
    std::string out;
    for (unsigned char c : text) {
        uint32_t cp = gameCharToUnicode(c);
        if (cp == 0) continue;
        if (cp < 0x80) {
            out += (char)cp;
        } else if (cp < 0x800) {
            out += (char)(0xC0 | (cp >> 6));
            out += (char)(0x80 | (cp & 0x3F));
        } else {
            out += (char)(0xE0 | (cp >> 12));
            out += (char)(0x80 | ((cp >> 6) & 0x3F));
            out += (char)(0x80 | (cp & 0x3F));
        }
    }
    return out;
}
