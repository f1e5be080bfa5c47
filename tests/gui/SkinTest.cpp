// The skin: colours from the settings, and the sheet's fallback from the PVR
// file to the PNG file.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "GuiTestUtil.h"
#include "gui/GuiSkin.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "toolkit/PngWriter.h"
#include "util/FileUtil.h"
#include "util/Settings.h"

namespace {

// A null value removes the key from the "colors" section, so the skin falls back to its default
// for it.
void setColourKey(const char *key, const char *value)
{
    if (value)
        setText(settings(), "colors", key, value);
    else
        removeEntry(settings(), "colors", key);
}

class SkinColours : public ::testing::Test {
protected:
    // All four keys are removed and the skin is reset, so later tests see the default colours
    // whatever this test set.
    ~SkinColours() override
    {
        for (const char *key : {"globalControl", "globalActivate", "globalHover", "globalText"})
            setColourKey(key, nullptr);
        resetGuiSkin();
    }
};

TEST_F(SkinColours, SettingsOverrideTheDefaultsAndHoverFollowsControl)
{
    // Each pair of hex digits is one channel over 255: 0x33 = 51 is 0.2, 0x66 = 102 is 0.4 and
    // 0x99 = 153 is 0.6.
    setColourKey("globalControl", "336699");
    setColourKey("globalHover", "FFFFFF");
    setColourKey("globalText", "12345");  // wrong length: black
    resetGuiSkin();
    readSkinColours();
    const Colour control = skinControlColour(), hover = skinHoverColour(), text = skinTextColour();
    EXPECT_NEAR(control.r, 0.2f, 1e-4);
    EXPECT_NEAR(control.g, 0.4f, 1e-4);
    EXPECT_NEAR(control.b, 0.6f, 1e-4);
    // globalHover was set to white, yet hover matches control in red and blue. Hover comes from
    // the control colour, not from its own key.
    EXPECT_FLOAT_EQ(hover.b, control.b);
    EXPECT_FLOAT_EQ(hover.r, control.r);
    EXPECT_FLOAT_EQ(text.r + text.g + text.b, 0);
    const Colour activate = skinActivateColour();  // missing key: default
    EXPECT_FLOAT_EQ(activate.r, 0.2f);
    EXPECT_FLOAT_EQ(activate.g, 1.0f);
}

TEST(SkinSheet, FallsBackToThePngAndFailsSoftlyWithoutEither)
{
    LogCapture log;
    resetGuiSkin();
    setRendererHeadless(true);
    // Removing the PNG leaves neither sheet file, so both loads fail and no cell, icon or frame
    // piece is set.
    std::remove("media/gui-skin-256.png");
    loadGuiSkin();
    EXPECT_EQ(log.count("[ERROR] Failed to load first GUI skin! Oh noes!"), 1);
    EXPECT_EQ(log.count("[ERROR] Failed to load second GUI skin! Major fail!"), 1);
    EXPECT_FALSE(guiSkinLoaded());
    EXPECT_EQ(skinInternalIcon(0), nullptr);
    EXPECT_EQ(skinButtonFrame()->pieces[0], nullptr);

    resetGuiSkin();
    makeDirectory("media");
    // A 256x256 RGBA image with every byte set to 200 is enough for the second load, which is the
    // PNG one.
    std::vector<uint8_t> rgba(256 * 256 * 4, 200);
    ASSERT_TRUE(writePng("media/gui-skin-256.png", rgba.data(), 256, 256));
    readSkinColours();  // colours read first must not stop the sheet from loading
    loadGuiSkin();
    // The log is the same capture as before, so the first-load failure now counts 2. "Major fail!"
    // stays at 1 because the PNG load succeeded.
    EXPECT_EQ(log.count("Failed to load first GUI skin! Oh noes!"), 2);
    EXPECT_EQ(log.count("Major fail!"), 1);
    EXPECT_EQ(log.count("GUI skin loaded."), 1);
    ASSERT_TRUE(guiSkinLoaded());
    EXPECT_FLOAT_EQ(skinButtonFrame()->cornerSize, 24);
    EXPECT_EQ(skinButtonFrame()->pieces[0], skinCell(24));
    EXPECT_EQ(skinButtonFrame()->pieces[8], skinCell(42));
    EXPECT_EQ(skinFilledPanelFrame()->pieces[4], skinCell(12));
    EXPECT_EQ(skinInternalIcon(15), skinCell(63));
    // Internal icons run from 0 to 15, so index 16 gives null.
    EXPECT_EQ(skinInternalIcon(16), nullptr);
    EXPECT_EQ(skinSpecialIcon(1), skinCell(47));
    const Texture *cell = skinCell(9);
    // These figures fit 32-pixel cells, eight to a row of the 256-pixel sheet. Cell 9 is column 1
    // of row 1, with its left edge at 32 / 256 = 0.125 and its lower edge at 64 / 256 = 0.25.
    EXPECT_FLOAT_EQ(cell->u[CornerTopLeft], 0.125f);
    EXPECT_FLOAT_EQ(cell->v[CornerBottomLeft], 0.25f);
    const Texture *mirrored = skinArrow(1);
    ASSERT_NE(mirrored, nullptr);
    // Arrow 1 is arrow 0 mirrored: its left u is arrow 0's right u.
    EXPECT_FLOAT_EQ(mirrored->u[CornerTopLeft], skinArrow(0)->u[CornerTopRight]);

    // The skin is already loaded, so the call logs nothing new.
    loadGuiSkin();  // a second call changes nothing
    EXPECT_EQ(log.count("GUI skin loaded."), 1);
    resetGuiSkin();
}

}  // namespace
