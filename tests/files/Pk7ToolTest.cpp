// The pk7 archive tool, driven as a program. The archives it writes are read
// back by a reader written here from the layout alone (13-byte header,
// 209-byte entries, version 3 unscrambled with the key the tool prints).
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FilesFixture.h"
#include "util/FileUtil.h"

namespace {

// Runs the tool with `args`; stdout and stderr land in out.txt / err.txt.
int pk7(const std::string &args)
{
    // The tool path is single-quoted so a path with spaces stays one shell word, while `args` is
    // pasted bare so the shell splits it into separate arguments; both streams go to files in the
    // working directory for later readFile checks.
    std::string cmd = "'" + toolPath("pk7") + "' " + args + " >out.txt 2>err.txt";
    int status = system(cmd.c_str());
    // system returns a wait status, so only a normal exit yields the tool's exit code; death by a
    // signal maps to -1, which every non-zero check below also counts as failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Little-endian read of `width` bytes from `at`: the loop starts at the highest byte and shifts
// left 8 before each lower one, so bytes 0x34,0x12 at width 2 give 0x1234; the caller must keep at
// + width within the string.
uint64_t le(const std::string &bytes, size_t at, int width)
{
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = v << 8 | (uint8_t)bytes[at + i];
    return v;
}

// One directory entry as recovered: the name up to its NUL and the bytes its offset and size point
// at.
struct RawEntry {
    std::string name;
    std::string data;
};

// Reads an unscrambled archive image; fails the test on any layout fault.
std::vector<RawEntry> readImage(const std::string &bytes, int version)
{
    std::vector<RawEntry> entries;
    // Header as read here: "ACO" at 0, version byte at 3, a 4-byte checksum at 5, a 4-byte entry
    // count at 9, and the directory from 13.
    EXPECT_GE(bytes.size(), 13u);
    // EXPECT does not stop the test, so this early return keeps a short image from being read past
    // its end.
    if (bytes.size() < 13) return entries;
    EXPECT_EQ(bytes.substr(0, 3), "ACO");
    EXPECT_EQ((int)(uint8_t)bytes[3], version);
    uint64_t count = le(bytes, 9, 4);
    // The whole directory must fit before any data, e.g. 3 entries need 13 + 627 = 640 bytes.
    EXPECT_LE(13 + 209 * count, bytes.size());
    if (13 + 209 * count > bytes.size()) return entries;
    for (uint64_t i = 0; i < count; ++i) {
        // Each 209-byte entry holds a 192-byte NUL-padded name, an 8-byte absolute data offset at
        // +192 and a 4-byte size at +200; its last 5 bytes are not read.
        size_t at = 13 + 209 * i;
        std::string field = bytes.substr(at, 192);
        size_t nul = field.find('\0');
        EXPECT_NE(nul, std::string::npos);
        uint64_t offset = le(bytes, at + 192, 8);
        uint64_t size = le(bytes, at + 200, 4);
        EXPECT_LE(offset + size, bytes.size());
        // Reading stops at the first bad entry so substr is never given a start past the end,
        // which would throw std::out_of_range.
        if (nul == std::string::npos || offset + size > bytes.size()) break;
        entries.push_back({field.substr(0, nul), bytes.substr(offset, size)});
    }
    return entries;
}

// The rolling directory checksum, from its definition.
uint32_t checksumOf(const std::string &bytes)
{
    uint32_t h = 0;
    // Each byte is XORed into h shifted left 3, and the 3 top bits that shift drops are added back
    // through h >> 29; all arithmetic wraps modulo 2^32.
    for (unsigned char b : bytes) h = (b ^ (h << 3)) + (h >> 29);
    return h;
}

std::string binaryBlob()
{
    std::string blob;
    // Since 37 is odd, each run of 256 values covers every byte value, NUL and non-text bytes
    // included, so any text handling or NUL truncation in the tool would corrupt it.
    for (int i = 0; i < 600; ++i) blob += (char)(i * 37 % 256);
    return blob;
}

class Pk7Tool : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        ASSERT_TRUE(makeDirectory("data"));
        ASSERT_TRUE(makeDirectory("data/media"));
        ASSERT_TRUE(makeDirectory("data/media/sub"));
        writeFile("data/media/a.txt", "alpha");
        writeFile("data/media/sub/b.bin", binaryBlob());
        writeFile("data/media/sub/empty", "");
    }
};

}  // namespace

TEST_F(Pk7Tool, Version0LayoutAndListing)
{
    ASSERT_EQ(pk7("pack v0.pk7 --version 0 --root data data/media"), 0) << readFile("err.txt");
    std::string image = readFile("v0.pk7");
    std::vector<RawEntry> entries = readImage(image, 0);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "media/a.txt");
    EXPECT_EQ(entries[0].data, "alpha");
    EXPECT_EQ(entries[1].name, "media/sub/b.bin");
    EXPECT_EQ(entries[1].data, binaryBlob());
    EXPECT_EQ(entries[2].name, "media/sub/empty");
    EXPECT_EQ(entries[2].data, "");
    // 13 header + 3 × 209 directory + 5 + 600 data = 1245 bytes: the empty file adds nothing and
    // there is no padding between data blocks.
    EXPECT_EQ(image.size(), 13u + 3 * 209 + 5 + 600);

    ASSERT_EQ(pk7("list v0.pk7"), 0);
    EXPECT_EQ(readFile("out.txt"), "media/a.txt\t5\nmedia/sub/b.bin\t600\nmedia/sub/empty\t0\n");
}

TEST_F(Pk7Tool, Version3UnscramblesWithThePrintedKey)
{
    ASSERT_EQ(pk7("key"), 0);
    std::string hex = readFile("out.txt");
    // 251 key bytes as 502 hex digits plus a trailing newline.
    ASSERT_EQ(hex.size(), 2u * 251 + 1);
    std::string key;
    for (size_t i = 0; i < 502; i += 2) key += (char)strtol(hex.substr(i, 2).c_str(), nullptr, 16);

    // Names given relative to the root.
    ASSERT_EQ(pk7("pack v3.pk7 --version 3 --root data media/a.txt media/sub/b.bin"), 0) << readFile("err.txt");
    std::string image = readFile("v3.pk7");
    EXPECT_EQ(image.find("media/a.txt"), std::string::npos);  // the directory is scrambled
    // XOR undoes itself; scrambling covers everything after the header and is indexed by absolute
    // file position, so byte 264 uses key[13] again, as byte 13 does.
    for (size_t p = 13; p < image.size(); ++p) image[p] ^= key[p % 251];
    std::vector<RawEntry> entries = readImage(image, 3);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "media/a.txt");
    EXPECT_EQ(entries[0].data, "alpha");
    EXPECT_EQ(entries[1].name, "media/sub/b.bin");
    EXPECT_EQ(entries[1].data, binaryBlob());
    // The stored checksum covers the unscrambled directory only: 2 × 209 = 418 bytes from offset
    // 13.
    EXPECT_EQ(le(image, 5, 4), checksumOf(image.substr(13, 2 * 209)));

    // The game reads what the tool wrote.
    ASSERT_TRUE(ArchiveFS::mount("v3.pk7"));
    EXPECT_EQ(bufferText(ArchiveFS::readFile("media/sub/b.bin")), binaryBlob());

    ASSERT_EQ(pk7("extract v3.pk7 media/sub/b.bin b-out.bin"), 0);
    EXPECT_EQ(readFile("b-out.bin"), binaryBlob());
}

TEST_F(Pk7Tool, FailuresExitNonZeroWithAMessage)
{
    ASSERT_EQ(pk7("pack good.pk7 --root data media/a.txt"), 0);
    writeFile("outside.txt", "x");
    // A file name of 128 characters, one past the 127 allowed.
    writeFile("data/" + std::string(128, 'n'), "long name");
    const struct {
        const char *what;
        std::string args;
    } cases[] = {
        {"no command", ""},
        {"unknown command", "frob"},
        {"version out of range", "pack f.pk7 --version 4 --root data media/a.txt"},
        {"version not a number", "pack f.pk7 --version x --root data media/a.txt"},
        {"option without value", "pack f.pk7 --root"},
        {"missing input", "pack f.pk7 --root data media/none.txt"},
        {"file outside the root", "pack f.pk7 --root data outside.txt"},
        {"same name twice", "pack f.pk7 --root data media/a.txt data/media/a.txt"},
        {"name over 127 characters", "pack f.pk7 --root data " + std::string(128, 'n')},
        {"root not a folder", "pack f.pk7 --root outside.txt outside.txt"},
        {"unwritable output", "pack no-folder/f.pk7 --root data media/a.txt"},
        {"list of a missing archive", "list none.pk7"},
        {"list of a non-archive", "list outside.txt"},
        {"extract of a missing name", "extract good.pk7 media/nope f.bin"},
        {"extract with missing arguments", "extract good.pk7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(pk7(c.args), 0);
        EXPECT_NE(readFile("err.txt"), "");
        // A failed command must leave no output behind, so both possible outputs are expected to
        // read back empty.
        EXPECT_EQ(readFile("f.pk7"), "");
        EXPECT_EQ(readFile("f.bin"), "");
    }
}
