/*
 * Checks the .pk7 archive layer against archives built by the fixture's own writer: the checksum
 * and key helpers, the error texts, mounting versions 0 to 3, refusing malformed files, the order
 * in which mounted archives override each other, the mount limit, unmounting, and the plain-file
 * fallback with its cached answers. Each FilesTest starts and ends with nothing mounted and the
 * fallback on. Refused mounts are checked through the code from lastError(), the text from
 * errorDetail() and the line written to the log.
 */
#include <cstdio>
#include <string>

#include "FilesFixture.h"
#include "util/FileUtil.h"

using namespace ArchiveFS;

TEST(ArchiveChecksum, RollingFigure)
{
    // Fixed figures pin the checksum that the fixture's writer stores at header offset 5.
    EXPECT_EQ(archiveChecksum(0, "abc", 3), 6963u);
    EXPECT_EQ(archiveChecksum(0, "", 0), 0u);
}

TEST(ArchiveKey, IsFixedAndNotTrivial)
{
    uint8_t a[KeyLength], b[KeyLength];
    // Two calls must give the same key, or archives scrambled with one could not be read back with
    // the other.
    archiveKey(a);
    archiveKey(b);
    EXPECT_EQ(std::string((char *)a, KeyLength), std::string((char *)b, KeyLength));
    // Tallies each byte value of the key; kinds counts the values seen at least once.
    int distinct[256] = {};
    int kinds = 0;
    for (uint8_t byte : a)
        if (distinct[byte]++ == 0) ++kinds;
    EXPECT_GT(kinds, 100);  // a scrambling key, not a repeated byte or a short cycle
}

TEST(ArchiveErrors, Texts)
{
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {0, "No error"},
        {1, "File not found"},
        {2, "Invalid archive"},
        {3, "Out of memory"},
        {4, "Cannot create file"},
        {5, "Writing failed"},
        {6, "Invalid key"},
        {7, "Unknown error, probably a bug"},
        {-1, "Unknown error, probably a bug"},
    };
    // Codes 0 to 6 each have their own text; 7 and negative codes fall back to the generic one.
    for (const auto &c : cases) EXPECT_STREQ(errorText(c.code), c.text) << c.code;
}

TEST_F(FilesTest, RoundTripEveryVersion)
{
    // An empty file and bytes that include NUL, 0xff and CR LF must come back unchanged.
    const FileList files = {
        {"media/tileset.xml", "<tileset/>"},
        {"media/sfx/empty.ogg", ""},
        {"media/bin", std::string("\0\x01\xff\r\n", 5)},
    };
    // Versions 0 to 2 are written plain, while 3 is scrambled and carries the checksum; reset()
    // unmounts between rounds, so each archive mounts alone.
    for (int version = 0; version <= 3; ++version) {
        SCOPED_TRACE(version);
        reset();
        std::string path = "round" + std::to_string(version) + ".pk7";
        writeFile(path, makeArchive(files, version));
        ASSERT_TRUE(mount(path.c_str()));
        EXPECT_EQ(mountedCount(), 1u);
        for (const auto &f : files) {
            EXPECT_TRUE(exists(f.first.c_str()));
            // Entries served from the archive are not plain files on disk.
            EXPECT_FALSE(isPlain(f.first.c_str()));
            EXPECT_EQ(fileSize(f.first.c_str()), f.second.size());
            MemBuffer *buffer = readFile(f.first.c_str());
            ASSERT_NE(buffer, nullptr);
            // The buffer is sized exactly to the file and positioned at its start.
            EXPECT_EQ(buffer->capacity, buffer->size);
            EXPECT_EQ(buffer->pos, 0u);
            EXPECT_EQ(bufferText(buffer), f.second);
        }
        EXPECT_FALSE(exists("media/none"));
        EXPECT_EQ(readFile("media/none"), nullptr);
    }
}

TEST_F(FilesTest, EmptyArchiveMountsAndAddsNothing)
{
    writeFile("empty.pk7", makeArchive({}, 3));
    EXPECT_TRUE(mount("empty.pk7"));
    EXPECT_EQ(mountedCount(), 1u);
}

// Every malformed archive is refused with its code; nothing is read past the
// file (the sanitizer build would catch it).
TEST_F(FilesTest, BadArchivesAreRefused)
{
    // With one entry the directory ends at 13 + 209 = 222 and "hello" fills bytes 222 to 226, so
    // the good file is 227 bytes long.
    const std::string good0 = makeArchive({{"a.txt", "hello"}}, 0);
    const std::string good3 = makeArchive({{"a.txt", "hello"}}, 3);
    // Offsets follow the fixture's layout: version at 3, checksum at 5 and entry count at 9; in
    // each 209-byte entry the name starts at 0, the data offset at 192 and the size at 200.
    auto patched = [](std::string bytes, size_t at, uint64_t value, int width) {
        putLE(bytes, at, value, width);
        return bytes;
    };
    std::string noNul = good0;
    // Fills the entry's whole 192-byte name field, so no NUL ends the name.
    for (size_t i = 13; i < 13 + 192; ++i) noNul[i] = 'n';
    std::string longName = makeArchive({{std::string(128, 'L'), "x"}}, 0);
    std::string wrongMagic = good0;
    wrongMagic[2] = 'X';
    std::string badSum3 = patched(good3, 5, 0x12345678, 4);

    // A data size of 6 needs bytes 222 to 227, one past the end; the 32-bit case stores offset 222
    // plus 2^32, so only the low 32 bits point at real data; the last case stores a sum over the
    // scrambled directory, but the writer sums before scrambling.
    const struct {
        const char *what;
        std::string bytes;
        int code;
    } cases[] = {
        {"empty file", "", ErrInvalid},
        {"header cut short", good0.substr(0, 10), ErrInvalid},
        {"wrong magic", wrongMagic, ErrInvalid},
        {"version 4", patched(good0, 3, 4, 1), ErrInvalid},
        {"directory longer than file", patched(good0, 9, 2, 4), ErrInvalid},
        {"huge entry count", patched(good0, 9, 0xFFFFFFFFu, 4), ErrInvalid},
        {"directory cut short", good0.substr(0, 13 + 100), ErrInvalid},
        {"data offset past end", patched(good0, 13 + 192, good0.size() + 1, 8), ErrInvalid},
        {"data size past end", patched(good0, 13 + 200, 6, 4), ErrInvalid},
        {"offset beyond 32 bits", patched(good0, 13 + 192, (1ull << 32) + 13 + 209, 8), ErrInvalid},
        {"name without NUL", noNul, ErrInvalid},
        {"name over 127 characters", longName, ErrInvalid},
        {"version 3 wrong checksum", badSum3, ErrInvalidKey},
        {"version 3 checksum of the scrambled bytes", patched(good3, 5, archiveChecksum(0, good3.data() + 13, 209), 4),
         ErrInvalidKey},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("bad.pk7", c.bytes);
        // Each refusal returns false and logs the mount failure with the file name; nothing stays
        // mounted, and the entry cannot be reached.
        std::string log = logOf("bad.log", [] { EXPECT_FALSE(mount("bad.pk7")); });
        EXPECT_EQ(lastError(), c.code);
        EXPECT_NE(log.find("Failed to mount archive, crashing and burning... (bad.pk7 : "), std::string::npos);
        EXPECT_EQ(mountedCount(), 0u);
        EXPECT_FALSE(exists("a.txt"));
    }
}

TEST_F(FilesTest, ChecksumMismatchDetail)
{
    std::string bytes = makeArchive({{"a.txt", "hello"}}, 3);
    // Bytes 5 to 8 hold the checksum the writer stored, outside the scrambled part that begins at
    // 13; read little-endian, they give the sum the reader computes.
    std::string expected = bytes.substr(5, 4);
    putLE(bytes, 5, 0xDEADBEEF, 4);
    writeFile("sum.pk7", bytes);
    std::string log = logOf("sum.log", [] { EXPECT_FALSE(mount("sum.pk7")); });
    char detail[32];
    uint32_t computed = (uint8_t)expected[0] | (uint8_t)expected[1] << 8 | (uint8_t)expected[2] << 16 |
                        (uint32_t)(uint8_t)expected[3] << 24;
    // The detail gives the computed sum first, then the stored one.
    snprintf(detail, sizeof detail, "%08X vs DEADBEEF", computed);
    EXPECT_STREQ(errorDetail(), detail);
    EXPECT_NE(log.find(std::string("(sum.pk7 : Invalid key, ") + detail + ")"), std::string::npos);
}

TEST_F(FilesTest, MissingArchiveAndShortKey)
{
    EXPECT_FALSE(mount("nothing-here.pk7"));
    EXPECT_EQ(lastError(), ErrNotFound);
    // For a missing file, the detail is its path.
    EXPECT_STREQ(errorDetail(), "nothing-here.pk7");

    writeFile("v3.pk7", makeArchive({{"a", "b"}}, 3));
    Archive archive;
    const uint8_t shortKey[3] = {1, 2, 3};
    // A 3-byte key is refused for a scrambled version 3 archive.
    EXPECT_FALSE(openArchive(&archive, "v3.pk7", shortKey, 3));
    EXPECT_EQ(lastError(), ErrInvalidKey);
    writeFile("v0.pk7", makeArchive({{"a", "b"}}, 0));
    EXPECT_TRUE(openArchive(&archive, "v0.pk7", shortKey, 3));  // unscrambled: no key needed
    closeArchive(&archive);
}

TEST_F(FilesTest, LaterArchiveOverridesEarlier)
{
    writeFile("one.pk7", makeArchive({{"shared.txt", "first"}, {"only-one.txt", "1"}}, 3));
    writeFile("two.pk7", makeArchive({{"only-two.txt", "2"}, {"shared.txt", "second!"}}, 0));
    ASSERT_TRUE(mount("one.pk7"));
    // Each later mount takes over the shared names, size included, while names held by only one
    // archive stay reachable.
    EXPECT_EQ(bufferText(readFile("shared.txt")), "first");
    ASSERT_TRUE(mount("two.pk7"));
    EXPECT_EQ(bufferText(readFile("shared.txt")), "second!");
    EXPECT_EQ(fileSize("shared.txt"), 7u);
    EXPECT_EQ(bufferText(readFile("only-one.txt")), "1");
    EXPECT_EQ(bufferText(readFile("only-two.txt")), "2");
}

TEST_F(FilesTest, AtMostEightArchives)
{
    writeFile("small.pk7", makeArchive({{"x", "y"}}, 0));
    // The same file can be mounted again and again; the mount after MaxArchives fails and leaves
    // the count at the limit.
    for (uint32_t i = 0; i < MaxArchives; ++i) ASSERT_TRUE(mount("small.pk7"));
    EXPECT_FALSE(mount("small.pk7"));
    EXPECT_EQ(mountedCount(), MaxArchives);
}

TEST_F(FilesTest, UnmountForgetsEverything)
{
    writeFile("u.pk7", makeArchive({{"u.txt", "u"}}, 3));
    ASSERT_TRUE(mount("u.pk7"));
    unmountAll();
    EXPECT_EQ(mountedCount(), 0u);
    // With the fallback off, the disk cannot answer for the unmounted name either.
    setPlainFallback(false);
    EXPECT_FALSE(exists("u.txt"));
    EXPECT_EQ(readFile("u.txt"), nullptr);
}

TEST_F(FilesTest, PlainFallbackAndCachedAnswers)
{
    writeFile("seen.txt", "seen while on");
    writeFile("unseen.txt", "never looked up while on");
    // While the fallback is on, each plain lookup checks the disk and keeps the answer.
    EXPECT_TRUE(isPlain("seen.txt"));
    EXPECT_EQ(fileSize("seen.txt"), 13u);
    EXPECT_FALSE(exists("late.txt"));  // missing now...
    writeFile("late.txt", "made afterwards");
    EXPECT_TRUE(exists("late.txt"));  // ...but checked again while the fallback is on
    EXPECT_FALSE(exists("gone.txt"));

    // Once the fallback is off, only cached answers count: files seen while it was on stay
    // readable, and a file never looked up is invisible even though it is on disk.
    setPlainFallback(false);
    writeFile("gone.txt", "too late");
    EXPECT_EQ(bufferText(readFile("seen.txt")), "seen while on");
    EXPECT_EQ(bufferText(readFile("late.txt")), "made afterwards");
    EXPECT_FALSE(exists("unseen.txt"));
    EXPECT_EQ(readFile("unseen.txt"), nullptr);
    EXPECT_FALSE(exists("gone.txt"));  // a cached missing answer stays missing

    // A file the program rewrote is read whole at its new size.
    writeFile("seen.txt", "now a good deal longer than before");
    EXPECT_EQ(bufferText(readFile("seen.txt")), "now a good deal longer than before");

    // Mounting an archive that holds a cached-missing name makes it visible.
    writeFile("g.pk7", makeArchive({{"gone.txt", "from the archive"}}, 3));
    ASSERT_TRUE(mount("g.pk7"));
    EXPECT_EQ(bufferText(readFile("gone.txt")), "from the archive");
}

TEST_F(FilesTest, FoldersAreNotPlainFiles)
{
    // A folder on disk is not reported as a file.
    ASSERT_TRUE(makeDirectory("a-folder"));
    EXPECT_FALSE(exists("a-folder"));
    EXPECT_EQ(readFile("a-folder"), nullptr);
}
