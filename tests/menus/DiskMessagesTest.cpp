// A save that fails tells a full disk from a read-only folder, in both
// languages, and the atomic write keeps the reason of the step that failed.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <unistd.h>

#include "TestUtil.h"
#include "menus/DiskMessages.h"
#include "util/FileUtil.h"

namespace {

TEST(DiskMessages, EachWriteErrorHasItsOwnLineInBothLanguages)
{
    const struct {
        int error;
        const char *tag;
    } cases[] = {
        {ENOSPC, "DISK_FULL"},     {EDQUOT, "DISK_FULL"},        {EROFS, "DISK_READ_ONLY"}, {EACCES, "DISK_READ_ONLY"},
        {EPERM, "DISK_READ_ONLY"}, {ENOENT, "DISK_WRITE_FAIL2"}, {EIO, "DISK_WRITE_FAIL2"}, {0, "DISK_WRITE_FAIL2"},
    };
    const std::string english = readFile(sourcePath("assets/lang/language-tags-en.txt"));
    const std::string serbian = readFile(sourcePath("assets/lang/language-tags-sr.txt"));
    for (const auto &c : cases) {
        EXPECT_STREQ(diskFailureTag(c.error), c.tag) << "errno " << c.error;
        const std::string line = std::string("\n") + c.tag + "=";
        EXPECT_NE(english.find(line), std::string::npos) << c.tag;
        EXPECT_NE(serbian.find(line), std::string::npos) << c.tag;
    }
}

TEST(DiskMessages, AFailedWriteKeepsItsReasonAndASuccessClearsIt)
{
    const std::string file = std::string(scratchDir()) + "/plain-file";
    writeFile(file, "x");
    // A file used as a folder: the temporary file cannot be made.
    EXPECT_FALSE(writeFileAtomic((file + "/level.txt").c_str(), "abc", 3));
    EXPECT_EQ(lastWriteError(), ENOTDIR);
    EXPECT_STREQ(lastDiskFailureTag(), "DISK_WRITE_FAIL2");
    // Renaming over a folder fails after the data was written.
    const std::string folder = std::string(scratchDir()) + "/a-folder";
    ASSERT_TRUE(makeDirectory(folder.c_str()));
    EXPECT_FALSE(writeFileAtomic(folder.c_str(), "abc", 3));
    EXPECT_EQ(lastWriteError(), EISDIR);
    EXPECT_NE(access((folder + ".tmp").c_str(), F_OK), 0) << "the temporary file is removed";
    EXPECT_TRUE(writeFileAtomic((folder + "/level.txt").c_str(), "abc", 3));
    EXPECT_EQ(lastWriteError(), 0);
}

}  // namespace
