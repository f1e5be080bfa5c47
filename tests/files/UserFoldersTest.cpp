// Where an installed game finds its data and keeps the player's files, and
// the private, atomic writes those files get.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "TestUtil.h"
#include "util/FileUtil.h"
#include "util/UserFolders.h"

namespace {

std::string scratch(const std::string &name) { return std::string(scratchDir()) + "/folders-" + name; }

int modeOf(const std::string &path)
{
    struct stat st;
    // Masks to permission, setuid, setgid and sticky bits; -1 when stat fails, which the tests use
    // to assert that a path does not exist.
    return stat(path.c_str(), &st) == 0 ? (int)(st.st_mode & 07777) : -1;
}

void makeTree(const std::string &root)
{
    // Removes anything left from an earlier run so each test starts with an empty folder.
    std::string rm = "rm -rf '" + root + "'";
    ASSERT_EQ(0, system(rm.c_str()));
    ASSERT_TRUE(makeDirectory(root.c_str()));
}

// Sets or clears an environment variable for one test and puts it back after.
struct EnvGuard {
    // The variable name, its earlier value, and whether it was set at all.
    std::string name, old;
    bool had;
    EnvGuard(const char *variable, const char *value) : name(variable)
    {
        const char *was = getenv(variable);
        had = was != nullptr;
        if (had) old = was;
        // A null value unsets the variable; otherwise it is overwritten.
        if (value)
            setenv(variable, value, 1);
        else
            unsetenv(variable);
    }
    // Restores the earlier value, or unsets the variable if it had none.
    ~EnvGuard()
    {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

}  // namespace

TEST(UserFolders, InstalledDataIsFoundOnlyBesideTheBinaryWithItsMarker)
{
    std::string root = scratch("prefix");
    makeTree(root);
    ASSERT_TRUE(makeDirectory((root + "/games").c_str()));
    ASSERT_TRUE(makeDirectory((root + "/share").c_str()));
    ASSERT_TRUE(makeDirectory((root + "/share/quillo").c_str()));
    // The binary itself need not exist; only its folder is used to resolve the relative data path.
    std::string binary = root + "/games/quillo";

    // Without the marker file beside it, the data folder is not accepted.
    EXPECT_EQ("", installedDataFolder(binary.c_str(), "../share/quillo", "data.pk7"));  // no marker yet
    writeFile(root + "/share/quillo/data.pk7", "x");
    char resolved[4096];
    // Compared with the realpath form, so the result has ".." and any symlinks in the scratch path
    // resolved.
    ASSERT_NE(nullptr, realpath((root + "/share/quillo").c_str(), resolved));
    EXPECT_EQ(resolved, installedDataFolder(binary.c_str(), "../share/quillo", "data.pk7"));
    // A folder named like the marker does not count, nor do missing arguments.
    ASSERT_TRUE(makeDirectory((root + "/share/quillo/other").c_str()));
    EXPECT_EQ("", installedDataFolder(binary.c_str(), "../share/quillo", "other"));
    EXPECT_EQ("", installedDataFolder("", "../share/quillo", "data.pk7"));
    // Empty and null binary paths both give an empty result.
    EXPECT_EQ("", installedDataFolder(nullptr, "../share/quillo", "data.pk7"));
}

TEST(UserFolders, XdgFolderPrefersAnAbsoluteVariableThenHome)
{
    // An absolute variable gets the app name appended without doubling a trailing slash; a
    // relative or empty variable falls back to HOME plus the default subpath; without an absolute
    // HOME the result is empty.
    struct Case {
        const char *variable, *home, *expected;
    } cases[] = {
        {"/x/data/", "/home/p", "/x/data/quillo"},
        {"relative/data", "/home/p", "/home/p/.local/share/quillo"},  // relative values are ignored
        {"", "/home/p/", "/home/p/.local/share/quillo"},
        {nullptr, "/home/p", "/home/p/.local/share/quillo"},
        {nullptr, nullptr, ""},
        {nullptr, "not/absolute", ""},
    };
    for (const Case &c : cases) {
        // Both guards are destroyed at the end of each iteration, so every case starts from the
        // environment as it was.
        EnvGuard variable("XDG_DATA_HOME", c.variable);
        EnvGuard home("HOME", c.home);
        EXPECT_EQ(c.expected, xdgFolder("XDG_DATA_HOME", ".local/share", "quillo"))
            << (c.variable ? c.variable : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
}

TEST(UserFolders, PrivateFolderIsMadeWithParentsAndTightened)
{
    std::string root = scratch("private");
    makeTree(root);
    std::string deep = root + "/home/.local/share/quillo";
    ASSERT_TRUE(makePrivateFolder(deep));
    EXPECT_EQ(0700, modeOf(deep));
    // Parents created on the way get 0700 too, not only the last folder.
    EXPECT_EQ(0700, modeOf(root + "/home/.local"));

    std::string open = root + "/open";
    // An existing 0755 folder is tightened rather than left as it was.
    ASSERT_EQ(0, mkdir(open.c_str(), 0755));
    ASSERT_TRUE(makePrivateFolder(open));
    EXPECT_EQ(0700, modeOf(open));

    writeFile(root + "/file", "x");
    // A regular file at the path and an empty path both fail.
    EXPECT_FALSE(makePrivateFolder(root + "/file"));
    EXPECT_FALSE(makePrivateFolder(""));
}

TEST(UserFolders, FilesResolveInsideTheChosenFoldersOnlyOnceSet)
{
    // Before any folder is set, names pass through unchanged.
    EXPECT_EQ("settings.ini", configFile("settings.ini"));
    EXPECT_EQ("quillo-data-1.pk7", shippedFile("quillo-data-1.pk7"));
    setConfigFolder("/home/p/.config/quillo/");
    setShippedFolder("/usr/share/quillo");
    EXPECT_EQ("/home/p/.config/quillo/settings.ini", configFile("settings.ini"));
    EXPECT_EQ("/usr/share/quillo/quillo-data-1.pk7", shippedFile("quillo-data-1.pk7"));
    // An absolute name bypasses the config folder.
    EXPECT_EQ("/etc/other.ini", configFile("/etc/other.ini"));
    // Setting an empty folder returns to pass-through names.
    setConfigFolder("");
    setShippedFolder("");
    EXPECT_EQ("settings.ini", configFile("settings.ini"));
}

TEST(UserFolders, ShippedCopiesAreRefreshedWithoutTouchingThePlayersFiles)
{
    std::string root = scratch("copies");
    makeTree(root);
    std::string shipped = root + "/shipped", player = root + "/Levels";
    ASSERT_TRUE(makeDirectory(shipped.c_str()));
    writeFile(shipped + "/campaign0.qlv", "level zero");
    writeFile(shipped + "/campaign.dat", "Zero\n");
    writeFile(shipped + "/readme.txt", "not a level");

    // Returns how many files were written; readme.txt is not copied, and the missing Levels folder
    // is created.
    EXPECT_EQ(2, refreshShippedCopies(shipped, player, "campaign"));  // makes Levels/ too
    EXPECT_EQ("level zero", readFile(player + "/campaign0.qlv"));
    EXPECT_EQ("Zero\n", readFile(player + "/campaign.dat"));
    EXPECT_EQ(-1, modeOf(player + "/readme.txt"));
    // Copies that already match are not rewritten, so the count is 0.
    EXPECT_EQ(0, refreshShippedCopies(shipped, player, "campaign"));  // identical: nothing written

    // A new release's level replaces the old copy; the player's own slots stay.
    writeFile(shipped + "/campaign0.qlv", "level zero, mended");
    writeFile(player + "/user1.qlv", "my level");
    writeFile(player + "/user.dat", "Mine\n");
    // Only the changed level is rewritten; the player's user1.qlv and user.dat are left alone.
    EXPECT_EQ(1, refreshShippedCopies(shipped, player, "campaign"));
    EXPECT_EQ("level zero, mended", readFile(player + "/campaign0.qlv"));
    EXPECT_EQ("my level", readFile(player + "/user1.qlv"));
    EXPECT_EQ("Mine\n", readFile(player + "/user.dat"));

    // A missing shipped folder gives -1.
    EXPECT_EQ(-1, refreshShippedCopies(root + "/missing", player, "campaign"));
}

TEST(UserFolders, AtomicWriteGivesTheRequestedMode)
{
    std::string root = scratch("mode");
    makeTree(root);
    std::string path = root + "/creds.dat";
    // A temporary file left by a crash with loose permissions must not keep them.
    writeFile(path + ".tmp", "old");
    ASSERT_EQ(0, chmod((path + ".tmp").c_str(), 0644));
    // The stale .tmp must neither lend its 0644 mode to the result nor survive the write.
    ASSERT_TRUE(writeFileAtomic(path.c_str(), "secret", 6, 0600));
    EXPECT_EQ(0600, modeOf(path));
    EXPECT_EQ("secret", readFile(path));
    EXPECT_EQ(-1, modeOf(path + ".tmp"));
}
