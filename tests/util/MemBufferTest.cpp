/*
 * Drives the in-memory buffer's line reader and byte reads through table cases. A helper reads
 * lines until memReadLine returns a negative value, checking each returned length against the
 * string and requiring the buffer to be fully consumed. A second test checks short and empty reads
 * at the end of the data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/MemBuffer.h"

static std::vector<std::string> readLines(const std::string &bytes, uint32_t maxLength)
{
    MemBuffer *buffer = memBufferFromBytes(bytes.data(), (uint32_t)bytes.size());
    // One byte more than maxLength is allocated so the reader can add a terminator after a
    // full-length line.
    std::vector<char> line(maxLength + 1);
    std::vector<std::string> lines;
    int n;
    while ((n = memReadLine(buffer, line.data(), maxLength)) >= 0) {
        EXPECT_EQ((size_t)n, std::string(line.data()).size());
        lines.push_back(line.data());
    }
    // Every case must leave pos equal to size, so trailing line ends and NULs are consumed too.
    EXPECT_EQ(buffer->pos, buffer->size);
    freeMemBuffer(buffer);
    return lines;
}

TEST(MemBuffer, LineReads)
{
    struct Case {
        const char *what;
        std::string bytes;
        uint32_t max;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"LF, CR and CR LF all end lines", "a\nb\rc\r\nd", 10, {"a", "b", "c", "d"}},
        {"runs of line ends vanish", "a\n\n\r\r\nb\n", 10, {"a", "b"}},
        {"leading line end gives one empty line", "\nx", 10, {"", "x"}},
        {"long line is cut and its rest read next", "abcdefgh\nij", 3, {"abc", "def", "gh", "ij"}},
        {"NUL ends a line and is consumed", std::string("ab\0cd\n", 6), 10, {"ab", "cd"}},
        {"empty input has no lines", "", 10, {}},
    };
    for (const Case &c : cases) EXPECT_EQ(readLines(c.bytes, c.max), c.lines) << c.what;
}

TEST(MemBuffer, ReadsStopAtTheEnd)
{
    MemBuffer *buffer = memBufferFromBytes("xyz", 3);
    ASSERT_NE(buffer, nullptr);
    // A buffer made from bytes has exactly their size as its capacity.
    EXPECT_EQ(buffer->capacity, 3u);
    uint8_t b = 0;
    EXPECT_TRUE(memReadByte(buffer, &b));
    EXPECT_EQ(b, 'x');
    char out[8] = {};
    // Only two bytes remain after the first read, so memRead returns 2, not the 8 that were asked
    // for.
    EXPECT_EQ(memRead(buffer, out, 8), 2u);
    EXPECT_STREQ(out, "yz");
    EXPECT_FALSE(memReadByte(buffer, &b));
    EXPECT_EQ(memRead(buffer, out, 8), 0u);
    EXPECT_EQ(memRemaining(buffer), 0u);
    freeMemBuffer(buffer);

    MemBuffer *empty = newMemBuffer(0);
    ASSERT_NE(empty, nullptr);
    char line[4];
    // An empty buffer gives -1 at once, the same end signal the helper loops on.
    EXPECT_EQ(memReadLine(empty, line, 3), -1);
    freeMemBuffer(empty);
}
