// UTF-8 to the game's single-byte text and back.
#include <gtest/gtest.h>

#include <string>

#include "util/CharMap.h"

TEST(CharMap, MapsAsciiSerbianLettersAndSigns)
{
    struct Case {
        const char *utf8;
        const char *game;
    };
    const Case cases[] = {
        {"Quillo 1.0 ~", "Quillo 1.0 ~"},
        {"\xC4\x8D\xC4\x87\xC4\x91\xC5\xA1\xC5\xBE", "\x80\x81\x82\x83\x84"},  // č ć đ š ž
        {"\xC4\x8C\xC4\x86\xC4\x90\xC5\xA0\xC5\xBD", "\x85\x86\x87\x88\x89"},  // Č Ć Đ Š Ž
        {"\xC2\xAB\xC2\xBB\xC2\xA9\xE2\x80\xA6", "\x8A\x8B\x8C\x8D"},          // « » © …
        {"a\xE2\x80\x99"
         "b \xE2\x80\x93 \xE2\x80\x9C"
         "c\xE2\x80\x9D",
         "a'b - \"c\""},  // look-alikes fold
        {"line\r\none\ttab", "line\none tab"},
    };
    for (const Case &c : cases) {
        int unknown = 0;
        EXPECT_EQ(utf8ToGameText(c.utf8, '?', &unknown), c.game) << c.utf8;
        EXPECT_EQ(unknown, 0) << c.utf8;
    }
    EXPECT_EQ(gameTextToUtf8("\x85"
                             "a\x80"
                             "ak \x8C"),
              "\xC4\x8C"
              "a\xC4\x8D"
              "ak \xC2\xA9");
}

TEST(CharMap, UnknownAndMalformedInputNeverOverreads)
{
    struct Case {
        std::string utf8;
        std::string game;
        int unknown;
    };
    const Case cases[] = {
        {"\xE2\x82\xAC", "?", 1},  // euro sign: not in the set
        {"ab\xC4", "ab?", 1},      // truncated two-byte sequence at the end
        {"\xE2\x80", "??", 2},     // truncated three-byte sequence
        {"\xC4z", "?z", 1},        // lead byte followed by no continuation
        {"\x80"
         "x",
         "?x", 1},                           // stray continuation byte
        {std::string("a\0b", 3), "a?b", 1},  // control characters have no glyph
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        int unknown = 0;
        EXPECT_EQ(utf8ToGameText(cases[i].utf8, '?', &unknown), cases[i].game) << i;
        EXPECT_EQ(unknown, cases[i].unknown) << i;
    }
    int unknown = 0;
    EXPECT_EQ(utf8ToGameText("\xE2\x82\xAC!", 0, &unknown), "!");
    EXPECT_EQ(unknown, 1);
}
