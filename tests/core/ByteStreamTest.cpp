/*
 * Pins down the stream helpers and the level checksum. It covers fixed checksum results, writes
 * refused whole when they would pass capacity, little-endian reads bounded by the written size,
 * strings bounded by a byte limit, and round trips through files. Streams come from createStream,
 * wrapStream or loadStream and are released with freeStream. Reading back written data starts from
 * an explicit seek. A null stream makes reads and writes return false.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TestUtil.h"
#include "util/ByteStream.h"

TEST(LevelChecksum, KnownValues)
{
    const uint8_t abc[] = {'a', 'b', 'c'};
    // With zero bytes the seed 47 comes back unchanged, as the next line shows.
    EXPECT_EQ(levelChecksum(47, abc, 3), 1048042);
    EXPECT_EQ(levelChecksum(47, abc, 0), 47);
    // From -1 the carried top bits are -1 / 2^29, which rounds toward zero
    // to 0 (a floor shift would give -1): ((2 x -1 + 1) x 2) + 0 = -2.
    const uint8_t zero[] = {0};
    EXPECT_EQ(levelChecksum(-1, zero, 1), -2);
}

TEST(ByteStream, WritesStopAtCapacityAndReadsAtSize)
{
    ByteStream *s = createStream(6);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(writeU32(s, 0x04030201u));
    // A write that does not fit leaves size where it was, so a partial value never lands in the
    // buffer.
    EXPECT_FALSE(writeU32(s, 7));  // 4 + 4 > 6: nothing written
    EXPECT_EQ(s->size, 4u);
    EXPECT_TRUE(writeU8(s, 9));
    EXPECT_TRUE(writeU8(s, 10));
    EXPECT_FALSE(writeU8(s, 11));
    EXPECT_EQ(s->size, 6u);
    const uint8_t expected[] = {1, 2, 3, 4, 9, 10};
    EXPECT_EQ(memcmp(s->data, expected, 6), 0);

    EXPECT_EQ(seek(s, 100), 6u);  // past the end stops at size
    EXPECT_EQ(seek(s, 2), 2u);
    uint32_t word = 0;
    EXPECT_TRUE(readU32(s, &word));
    // From offset 2 the bytes 3, 4, 9, 10 read little-endian as 0x0A090403.
    EXPECT_EQ(word, 0x0A090403u);
    uint8_t byte;
    // The word read ends at offset 6, which equals size, so even one more byte is refused.
    EXPECT_FALSE(readU8(s, &byte));
    EXPECT_FALSE(readU32(nullptr, &word));
    EXPECT_FALSE(writeU8(nullptr, 1));
    freeStream(s);
}

TEST(ByteStream, StringsAreBoundedByMaxBytes)
{
    struct Case {
        const char *text;
        uint32_t maxBytes;
        uint32_t written;
        bool ok;
    };
    const Case cases[] = {
        {"abc", 5, 4, true},        // text and NUL
        {"abc", 3, 3, true},        // maxBytes characters: no NUL
        {"abc", 0, 0, true},        // nothing
        {"abcdefgh", 8, 6, false},  // capacity 6 runs out first
    };
    for (const Case &c : cases) {
        ByteStream *s = createStream(6);
        EXPECT_EQ(writeString(s, c.text, c.maxBytes), c.ok) << c.text << " " << c.maxBytes;
        EXPECT_EQ(s->size, c.written) << c.text << " " << c.maxBytes;
        freeStream(s);
    }

    const uint8_t bytes[] = {'h', 'i', 0, 'x', 'y', 'z'};
    ByteStream *s = wrapStream(bytes, sizeof(bytes));
    char buffer[8];
    EXPECT_TRUE(readString(s, buffer, 5));
    EXPECT_STREQ(buffer, "hi");
    EXPECT_TRUE(readString(s, buffer, 2));  // two bytes, no NUL: still terminated
    EXPECT_STREQ(buffer, "xy");
    EXPECT_FALSE(readString(s, buffer, 5));  // data ends before a NUL
    // A failed read still leaves what it did read, "z", terminated in the buffer.
    EXPECT_STREQ(buffer, "z");
    freeStream(s);
}

TEST(ByteStream, FilesRoundTripAndMissingFilesFail)
{
    ByteStream *s = createStream(16);
    writeU32(s, 0xDEADBEEF);
    writeString(s, "ok", 8);
    EXPECT_TRUE(saveStream(s, "stream.bin"));
    freeStream(s);

    ByteStream *back = loadStream("stream.bin");
    ASSERT_NE(back, nullptr);
    // The saved file is the 4-byte word plus "ok" and its NUL, 7 bytes. A loaded stream has
    // capacity 0.
    EXPECT_EQ(back->size, 7u);
    EXPECT_EQ(back->capacity, 0u);
    EXPECT_FALSE(writeU8(back, 1));  // loaded streams are read-only
    uint32_t word;
    EXPECT_TRUE(readU32(back, &word));
    EXPECT_EQ(word, 0xDEADBEEFu);
    freeStream(back);

    EXPECT_EQ(loadStream("no-such-file.bin"), nullptr);
    ByteStream *empty = createStream(4);
    // A stream with nothing written cannot be saved.
    EXPECT_FALSE(saveStream(empty, "empty.bin"));
    freeStream(empty);
}
