// The game's four GUI descriptors, read from the generated archives, load
// with every element their screens look up.
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

#include "GuiTestUtil.h"
#include "gui/GuiLoader.h"
#include "util/ArchiveFS.h"
#include "util/NamedTable.h"

namespace {

// Any stat failure, not only a missing file, counts as absent.
bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

struct Descriptor {
    const char *path;
    std::vector<const char *> names;  // looked up by the screen that loads it
};

const Descriptor kDescriptors[] = {
    {"media/GameGui.xml",
     {"btnPause", "pauseMenu", "btnReset", "btnEdit", "btnExit", "btnResume", "settings", "chkGravity", "chkLighting",
      "chkFlare", "btnRevBack", "btnRevFwd", "btnPlay"}},
    {"media/EditorGui.xml",
     {"btnPause", "pauseMenu",   "btnBack",      "btnSave",      "btnLoad",   "btnPlay",    "btnExit",
      "paintBox", "togglePanel", "btnShowPaint", "zoomPanel",    "btnZoomIn", "btnZoomOut", "rPaint",
      "rErase",   "rScroll",     "tileList",     "lblStarCount", "imgStar",   "star"}},
    {"media/LoginGui.xml", {"btnOk", "btnBack", "user_name", "password", "pnlLogin", "pnlBezze"}},
    {"media/Options.xml",
     {"scrMusic", "scrEffects", "scrSensitivity", "chkBack", "chkLight", "chkFlyers", "chkTransitions",
      "chkUseJoystick", "r15FPS", "r20FPS", "r30FPS", "r60FPS", "rEnglish", "rSerbian", "btnOK", "btnCancel"}},
};

TEST(ShippedDescriptors, LoadWithEveryNameTheirScreensUse)
{
    // Every archive is checked before any is mounted, so a missing one skips the test without
    // leaving a partial mount.
    const char *archives[] = {"quillo-data-1.pk7", "quillo-data-2.pk7", "quillo-arm-patch-2.pk7"};
    for (const char *a : archives)
        if (!exists(dataPath(a))) GTEST_SKIP() << "generated data not built: " << dataPath(a);
    for (const char *a : archives) ASSERT_TRUE(ArchiveFS::mount(dataPath(a).c_str())) << a;

    // Each descriptor gets a fresh LogCapture and EventState, so log counts and root children do
    // not carry over from the one before.
    for (const Descriptor &d : kDescriptors) {
        LogCapture log;
        EventState state;
        // The unique_ptr owns the returned table. A null result means the descriptor failed to
        // load.
        std::unique_ptr<NamedTable> names(loadGui(d.path, state.guiRoot(), &state));
        ASSERT_NE(names, nullptr) << d.path;
        // guiElement finds each name in the returned table. A null result fails the check for that
        // descriptor and name.
        for (const char *name : d.names) EXPECT_NE(guiElement(names.get(), name), nullptr) << d.path << " " << name;
        EXPECT_EQ(log.count("Key missing"), 0) << d.path;
        EXPECT_EQ(log.count("Reference object not found"), 0) << d.path;
        EXPECT_EQ(log.count("bailing out"), 0) << d.path;
    }
    // The archives are unmounted so that later tests read no files from them.
    ArchiveFS::unmountAll();
}

}  // namespace
