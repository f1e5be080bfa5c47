// The widget gallery drawn for real under Xvfb with the shipped skin and
// font. The picture is saved as gallery.png in the release build folder; the
// checks compare it with pictures where one widget was changed, so they hold
// whatever the art looks like.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TestScreen.h"
#include "TestUtil.h"
#include "gui/GButton.h"
#include "gui/GCheckBox.h"
#include "gui/GImage.h"
#include "gui/GLabel.h"
#include "gui/GProgressBar.h"
#include "gui/GuiSkin.h"
#include "menus/GalleryState.h"
#include "platform/SdlGles.h"
#include "platform/Video.h"
#include "render/Display.h"
#include "render/Font.h"
#include "render/Renderer.h"
#include "render/ResourceQueue.h"
#include "toolkit/PngWriter.h"
#include "util/ArchiveFS.h"
#include "util/Log.h"

namespace {

// Near-white pixels of the rectangle (text is drawn white).
int brightIn(const Picture &p, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++)
            if (at(p, x, y)[0] > 200 && at(p, x, y)[1] > 200 && at(p, x, y)[2] > 200) n++;
    return n;
}

class GalleryShot : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        writeFile("settings.ini", "[vid]\nfullscreen=0\nscreenX=800\nscreenY=480\n");
        ready_ = initDisplay();
        if (!ready_) return;
        setManagedLoop(false);
        SDL_GLES_SetSwapInterval(0);
    }
    static void TearDownTestSuite()
    {
        if (ready_) shutdownVideo();
    }
    static bool ready_;
};

bool GalleryShot::ready_ = false;

TEST_F(GalleryShot, EveryWidgetDrawsWithTheSkinAndFont)
{
    ASSERT_TRUE(ready_) << "no window";
    const std::string data1 = dataPath("quillo-data-1.pk7");
    if (readFile(data1).empty()) GTEST_SKIP() << "no game data at " << data1;
    ASSERT_TRUE(ArchiveFS::mount(data1.c_str()));
    loadDefaultResources();
    ASSERT_NE(defaultFont(), nullptr);
    resetGuiSkin();
    loadGuiSkin();
    ASSERT_TRUE(guiSkinLoaded());
    ASSERT_NE(skinSheet(), nullptr);
    EXPECT_NE(std::string(skinSheet()->name).find(".pvr"), std::string::npos) << "the PVR sheet is the first choice";

    GalleryState gallery;
    gallery.initialiseOnce();
    for (int i = 0; i < 40; i++) gallery.stepState(800, 480);
    const Picture normal = shot(gallery);
    ASSERT_TRUE(writePng((std::string(QUILLO_BUILD_DIR) + "/gallery.png").c_str(), normal.data(), 800, 480));

    // The screen's own background where no widget lies.
    EXPECT_NEAR(at(normal, 795, 475)[0], 26, 2);
    EXPECT_NEAR(at(normal, 795, 475)[2], 41, 2);

    // Frames: the button's nine pieces cover its rectangle (screen 30, 70, 260 x 56).
    gallery.button->visible = false;
    const Picture noButton = shot(gallery);
    gallery.button->visible = true;
    // Text alone would change a few hundred pixels; the frame changes thousands.
    EXPECT_GT(changedPixels(normal, noButton, 30, 70, 260, 56), 260 * 56 / 4);
    EXPECT_EQ(changedPixels(normal, noButton, 30, 130, 260, 20), 0) << "nothing outside it changes";

    // Icons: the check box swaps its check mark (a 40 x 40 square at 30, 215).
    gallery.checkBox->setChecked(false);
    const Picture unchecked = shot(gallery);
    gallery.checkBox->setChecked(true);
    EXPECT_GT(changedPixels(normal, unchecked, 30, 215, 40, 40), 40);
    EXPECT_EQ(changedPixels(normal, unchecked, 75, 215, 200, 40), 0) << "the caption stays";

    // The image shows an internal skin icon (145 x 145 at 640, 115).
    gallery.image->visible = false;
    const Picture noImage = shot(gallery);
    gallery.image->visible = true;
    EXPECT_GT(changedPixels(normal, noImage, 640, 115, 145, 145), 500);

    // Text: the title label's glyphs are white ink within its rectangle.
    EXPECT_GT(brightIn(normal, 250, 4, 300, 40), 200);
    gallery.label->setText("");
    const Picture noTitle = shot(gallery);
    EXPECT_EQ(brightIn(noTitle, 250, 4, 300, 40), 0);
    EXPECT_GT(brightIn(normal, 30, 70, 260, 56), 100) << "the button caption";

    // The progress bar's bar fills 60 % of its inside.
    gallery.progress->setProgress(0);
    const Picture empty = shot(gallery);
    EXPECT_GT(changedPixels(normal, empty, 380, 415, 200, 30), 200 * 30 / 2);
    EXPECT_EQ(changedPixels(normal, empty, 640, 415, 130, 30), 0);

    resetGuiSkin();
    ArchiveFS::unmountAll();
}

}  // namespace
