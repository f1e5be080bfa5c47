// artgen: paints every texture of the game and writes it under OUTDIR:
//   artgen OUTDIR
// gives OUTDIR/media/pvr/*.pvr, OUTDIR/media/gui-skin-256.png and
// OUTDIR/media/cursor128.png. The output depends only on this program.
//
// Row order: textures drawn whole are flipped by the texture manager (PVR
// data is stored bottom row first), so those are written bottom row first.
// Sheets cut up with splitGrid (the ball frames and the GUI skin) address
// their cells from the first stored row, so they are written top row first,
// as are the PNG files.
#include <cstdio>
#include <string>

#include "Textures.h"
#include "render/PvrLoader.h"
#include "toolkit/PngWriter.h"
#include "toolkit/PvrWriter.h"
#include "util/FileUtil.h"

namespace {

std::string g_out;

bool writeTexture(const char *name, const Canvas &image, uint32_t pixelType, bool flip, bool alpha,
                  bool mipmaps = false)
{
    std::vector<uint8_t> bytes = image.bytes();
    if (flip) pvrFlipRows(bytes.data(), image.w, image.h);
    std::string path = g_out + "/media/pvr/" + name + ".pvr";
    if (!writePvrFile(path.c_str(), bytes.data(), image.w, image.h, pixelType, mipmaps, alpha)) {
        std::fprintf(stderr, "artgen: writing %s failed\n", path.c_str());
        return false;
    }
    return true;
}

bool writePngFile(const char *name, const Canvas &image)
{
    std::vector<uint8_t> bytes = image.bytes();
    std::string path = g_out + "/media/" + name;
    if (!writePng(path.c_str(), bytes.data(), image.w, image.h)) {
        std::fprintf(stderr, "artgen: writing %s failed\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen OUTDIR\n");
        return 2;
    }
    g_out = argv[1];
    makeDirectory(g_out.c_str());
    makeDirectory((g_out + "/media").c_str());
    makeDirectory((g_out + "/media/pvr").c_str());

    const Canvas skin = paintGuiSkin();
    bool ok = true;
    // The map zooms out to a quarter in the editor: the atlas carries mipmaps.
    // 64-pixel tiles on a power-of-two grid keep each 2 x 2 box inside one tile.
    ok &= writeTexture("tiletest1", paintTileAtlas(), PVR_RGBA8888, true, true, true);
    ok &= writeTexture("ball-64-all", paintBall(), PVR_RGBA8888, false, true);
    ok &= writeTexture("gui-skin-256", skin, PVR_RGBA8888, false, true);
    ok &= writeTexture("back32-512", paintMenuBackground(), PVR_PVRTC4, true, false);
    ok &= writeTexture("back32", paintPlayBackground(), PVR_PVRTC2, true, false);
    ok &= writeTexture("sun-flare", paintSunFlare(), PVR_PVRTC4, true, true);
    ok &= writeTexture("autumn-leaf-32", paintLeaf(), PVR_RGBA8888, true, true);
    ok &= writeTexture("clock-64", paintClock(), PVR_RGBA8888, true, true);
    ok &= writeTexture("star", paintStar(64), PVR_RGBA8888, true, true);
    ok &= writeTexture("swirl-128", paintSwirl(), PVR_RGBA4444, true, true);
    ok &= writeTexture("phantom-128", paintPhantom(), PVR_RGBA4444, true, true);
    ok &= writeTexture("logo-1-256", paintLogoLeft(), PVR_RGBA8888, true, true);
    ok &= writeTexture("logo-2-256", paintLogoRight(), PVR_RGBA8888, true, true);
    ok &= writeTexture("tavmere-splash-256", paintStudioSplash(), PVR_RGBA8888, true, true);
    ok &= writeTexture("steer-left-128", paintSteerPad(false), PVR_RGBA8888, true, true);
    ok &= writeTexture("steer-right-128", paintSteerPad(true), PVR_RGBA8888, true, true);
    ok &= writeTexture("vote-up-64", paintThumb(true), PVR_RGBA8888, true, true);
    ok &= writeTexture("vote-down-64", paintThumb(false), PVR_RGBA8888, true, true);
    ok &= writePngFile("gui-skin-256.png", skin);
    ok &= writePngFile("cursor128.png", paintCursor());
    return ok ? 0 : 1;
}
