// The PVR loader's GL side under Xvfb: files are uploaded with
// PVRTTextureLoadFromPointer, drawn as a textured quad and read back. This GL
// has no PVRTC extension, so PVRTC data takes the software decoder.
#include <gtest/gtest.h>

#include <GLES/gl.h>
#include <SDL/SDL.h>

#include <string>
#include <vector>

#include "platform/SdlGles.h"
#include "render/PvrLoader.h"
#include "toolkit/PvrWriter.h"

namespace {

// Checks the PVR loader against a real GL ES 1.1 context: the suite set-up opens a 64 x 64 SDL
// window and makes one context current for every test. Each test builds an image with solid,
// encodes it with encodePvr, loads it through load, and for successful loads draws it with
// drawAndRead and compares the centre pixel. load also captures what the loader prints, so its
// warning and error lines are checked word for word.
const int kSize = 64;

// Returns n x n RGBA bytes of one colour with full alpha; n is widened to size_t before
// multiplying, so n = 256 gives 262144 bytes.
std::vector<uint8_t> solid(int n, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> img(static_cast<size_t>(n) * n * 4);
    for (size_t i = 0; i < img.size(); i += 4) {
        img[i] = r;
        img[i + 1] = g;
        img[i + 2] = b;
        img[i + 3] = 255;
    }
    return img;
}

// Draws the bound texture over a square of `side` pixels at the bottom left
// and returns the colour at its centre.
std::vector<int> drawAndRead(GLuint texture, int side)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel of the 64 x 64 window, so a side of 32 covers pixels 0 to 31 and the
    // read at (16, 16) falls inside the quad.
    glOrthof(0, kSize, 0, kSize, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLfloat s = static_cast<GLfloat>(side);
    const GLfloat vertices[] = {0, 0, s, 0, s, s, 0, s};
    const GLfloat uv[] = {0, 0, 1, 0, 1, 1, 0, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisable(GL_TEXTURE_2D);
    uint8_t px[4] = {0, 0, 0, 0};
    glReadPixels(side / 2, side / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2]};
}

bool load(const std::vector<uint8_t> &file, GLuint *name, PvrHeader *header, bool allowDecompress, std::string *printed)
{
    testing::internal::CaptureStdout();
    // 99 marks a name the loader never wrote; the failure test then shows the loader set it to 0
    // itself.
    unsigned int n = 99;
    bool ok = PVRTTextureLoadFromPointer(file.data(), file.size(), &n, header, allowDecompress, 0);
    *printed = testing::internal::GetCapturedStdout();
    *name = n;
    return ok;
}

class PvrUpload : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Any failed step leaves ready_ false, and SetUp then fails each test with a message
        // instead of running GL calls without a context.
        if (SDL_Init(SDL_INIT_VIDEO) != 0 || !SDL_SetVideoMode(kSize, kSize, 0, 0)) return;
        if (SDL_GLES_Init(SDL_GLES_VERSION_1_1) != 0) return;
        context_ = SDL_GLES_CreateContext();
        ready_ = context_ && SDL_GLES_MakeCurrent(context_) == 0;
    }
    static void TearDownTestSuite()
    {
        if (context_) SDL_GLES_DeleteContext(context_);
        SDL_GLES_Quit();
        SDL_Quit();
    }
    void SetUp() override { ASSERT_TRUE(ready_) << "no GL context"; }

    static SDL_GLES_Context *context_;
    static bool ready_;
};

SDL_GLES_Context *PvrUpload::context_ = nullptr;
bool PvrUpload::ready_ = false;

}  // namespace

TEST_F(PvrUpload, EachPixelTypeUploadsAndDraws)
{
    struct Case {
        uint32_t type;
        const char *printed;
    } cases[] = {
        {PVR_PVRTC4, "PVRTTextureLoadFromPointer warning: PVRTC4 not supported. Converting to RGBA8888 instead.\n"},
        {PVR_PVRTC2, "PVRTTextureLoadFromPointer warning: PVRTC2 not supported. Converting to RGBA8888 instead.\n"},
        {PVR_RGBA8888, ""},
        {PVR_RGB888, ""},
        {PVR_RGB565, ""},
        {PVR_RGBA4444, ""},
        {PVR_RGBA5551, ""},
        {PVR_BGRA8888, ""},  // the EXT spelling of the BGRA extension is accepted
    };
    // A 32 x 32 image drawn at side 32 gives about one texel per pixel; the tolerance of 10 covers
    // the 4- and 5-bit channels of the packed formats and the PVRTC decoder.
    const std::vector<uint8_t> img = solid(32, 200, 100, 40);
    for (const Case &c : cases) {
        std::vector<uint8_t> file;
        ASSERT_TRUE(encodePvr(img.data(), 32, 32, c.type, false, false, &file));
        GLuint name;
        PvrHeader h;
        std::string printed;
        ASSERT_TRUE(load(file, &name, &h, true, &printed)) << std::hex << c.type << " " << printed;
        EXPECT_EQ(printed, c.printed);
        EXPECT_NE(name, 0u);
        std::vector<int> px = drawAndRead(name, 32);
        EXPECT_NEAR(px[0], 200, 10) << std::hex << c.type;
        EXPECT_NEAR(px[1], 100, 10) << std::hex << c.type;
        EXPECT_NEAR(px[2], 40, 10) << std::hex << c.type;
        // Each case deletes its texture so the next case starts from a fresh name.
        glDeleteTextures(1, &name);
    }
}

TEST_F(PvrUpload, AnEarlierGlErrorDoesNotFailTheLoad)
{
    std::vector<uint8_t> img = solid(8, 9, 9, 9), file;
    ASSERT_TRUE(encodePvr(img.data(), 8, 8, PVR_RGBA8888, false, false, &file));
    // 0x7FFF is not a capability GL accepts here, so the error stays queued until read; the load
    // must not mistake it for its own failure.
    glEnable(0x7FFF);  // leaves GL_INVALID_ENUM pending
    GLuint name;
    PvrHeader h;
    std::string printed;
    EXPECT_TRUE(load(file, &name, &h, true, &printed)) << printed;
    glDeleteTextures(1, &name);
}

TEST_F(PvrUpload, MipmappedPvrtcUploadsEveryLevel)
{
    std::vector<uint8_t> img = solid(256, 40, 180, 220), file;
    ASSERT_TRUE(encodePvr(img.data(), 256, 256, PVR_PVRTC4, true, false, &file));
    GLuint name;
    PvrHeader h;
    std::string printed;
    ASSERT_TRUE(load(file, &name, &h, true, &printed));
    // Levels run 256, 128, down to 1, which is nine sizes, so a count of 8 leaves out the base
    // level.
    EXPECT_EQ(h.mipmapCount, 8u);
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
    // Drawn at 8 x 8 the GL samples a small level: an incomplete chain would draw black.
    std::vector<int> px = drawAndRead(name, 8);
    EXPECT_NEAR(px[0], 40, 12);
    EXPECT_NEAR(px[1], 180, 12);
    EXPECT_NEAR(px[2], 220, 12);
    glDeleteTextures(1, &name);
}

TEST_F(PvrUpload, FailuresLeaveTheNameZero)
{
    std::vector<uint8_t> img = solid(16, 1, 2, 3), pvrtc, cube;
    ASSERT_TRUE(encodePvr(img.data(), 16, 16, PVR_PVRTC4, false, false, &pvrtc));
    ASSERT_TRUE(encodePvr(img.data(), 16, 16, PVR_RGBA8888, false, false, &cube));
    // Byte 17 holds bits 8 to 15 of a little-endian word, so shifting the flag right by 8 sets it
    // within that byte.
    cube[17] |= PVR_FLAG_CUBEMAP >> 8;
    cube[48] = 1;  // one surface of data present
    // A surface count far beyond the data, with surfaces claimed to be 1 byte apart.
    std::vector<uint8_t> manySurfaces = cube;
    // The cube flag is cleared so the loader reaches the size check; bytes 20 to 23 become the
    // little-endian value 1 and bytes 48 to 51 the largest 32-bit count.
    manySurfaces[17] &= ~(PVR_FLAG_CUBEMAP >> 8);
    manySurfaces[20] = 1;
    manySurfaces[21] = manySurfaces[22] = manySurfaces[23] = 0;
    manySurfaces[48] = manySurfaces[49] = manySurfaces[50] = manySurfaces[51] = 0xFF;
    struct Case {
        const std::vector<uint8_t> *file;
        bool allow;
        const char *printed;
    } cases[] = {
        {&pvrtc, false, "PVRTTextureLoadFromPointer error: PVRTC4 not supported.\n"},
        {&cube, true, "PVRTTextureLoadFromPointer failed: cube map textures are not available in OGLES1.x.\n"},
        {&manySurfaces, true, "PVRTTextureLoadFromPointer failed: not a valid pvr.\n"},
    };
    for (const Case &c : cases) {
        GLuint name;
        PvrHeader h;
        std::string printed;
        // Each bad file must fail with exactly its printed line and leave the name 0, overwriting
        // the 99 that load passes in.
        EXPECT_FALSE(load(*c.file, &name, &h, c.allow, &printed));
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(name, 0u);
    }
}
