// The drawing layer: the only code that issues GL drawing calls.
//
// During a frame the drawing operations below only *record*: sprites are
// appended to vertex batches (VBuffer) and every state change becomes one
// render operation (ROP) in a per-frame list. endFrame() executes the list in
// order with client-side vertex arrays and one glDrawArrays per batch.
// Recording never touches GL, so game logic and drawing code run headless;
// only endFrame (and the clear in beginFrame) execute GL, and not at all while
// the renderer is headless or no GL context is current.
//
// Coordinates are logical units of an 800 x 480 screen, origin top left,
// y downwards; the current Viewport maps them to window pixels.
#pragma once

#include <cstdint>

struct Texture;

// A colour without alpha; every drawing call takes the alpha separately.
struct Colour {
    float r, g, b;  // 0..1; multiplies the texture, or is the flat colour without one
};

// Blend modes, as recorded by setBlendMode and applied through the GL state cache.
enum BlendMode : int {
    Opaque = 0,    // blending off
    Alpha = 1,     // SRC_ALPHA, ONE_MINUS_SRC_ALPHA (selected once at start)
    Additive = 2,  // SRC_ALPHA, ONE
    AlphaTest = 3  // blending off, alpha test GREATER 0.4
};

// Pool sizes and stack limits.
enum {
    kMaxRops = 1024,          // render operations per frame
    kMaxVBuffers = 128,       // vertex batches per frame
    kVBufferVertices = 4096,  // room per batch (a batch never reaches it)
    kMaxTransformDepth = 31,  // outstanding pushTransform calls
    kMaxScissorDepth = 31     // outstanding pushScissor calls
};

// Render operation types, in the order the executor understands them.
enum RopType : int {
    RopEmpty = 0,          // nothing
    RopDraw = 1,           // draw the attached VBuffer
    RopBlend = 2,          // set the blend mode
    RopPushTransform = 3,  // push the transform
    RopPopTransform = 4,   // pop one transform (if any pushed)
    RopPopAllTransforms = 6,
    RopClear = 8,       // clear the colour buffer
    RopCopyScreen = 9,  // copy the screen into the texture
    RopScissor = 10,    // enable the scissor test with the rectangle
    RopScissorOff = 11  // disable the scissor test (never recorded by the API)
};

// One vertex of the client-side arrays; the stride of all three arrays is 40.
struct Vertex {
    float x, y;        // logical position (offset 0)
    float r, g, b, a;  // colour and alpha (offset 8)
    float u, v;        // texture coordinates (offset 24); unset for untextured batches
    float unused[2];   // padding to the 40-byte stride
};
static_assert(sizeof(Vertex) == 40, "vertex layout is fixed at 40 bytes");

// A batch of triangles sharing one texture. Pooled, reused every frame.
struct VBuffer {
    Vertex vertices[kVBufferVertices];  // triangle list, 6 vertices per sprite
    int vertexCount;                    // vertices recorded this frame
    int indexCount;                     // grows by 6 per sprite (equals vertexCount)
    const Texture *texture;             // shared texture, null for flat colour
    uint8_t closed;                     // set once nothing more may be appended
};

// A transform as pushed by pushTransform. Only the z rotation is applied.
struct Transform {
    float tx, ty, tz;        // translation
    float rx, ry, rz;        // rotation in degrees (z used)
    float sx, sy, sz;        // scale
    uint8_t hasTranslation;  // apply the translation
    uint8_t hasRotation;     // apply the rotation
    uint8_t hasScale;        // apply the scale
};

// One recorded render operation. Which fields matter depends on the type.
struct ROP {
    int type;                // RopType
    VBuffer *buffer;         // RopDraw: the batch
    int blendMode;           // RopBlend
    Transform transform;     // RopPushTransform
    const Texture *texture;  // RopCopyScreen: the destination
    int scissor[4];          // RopScissor: x, y, width, height in window pixels (GL y up)
};

typedef void (*ViewportResizeCallback)(int width, int height);

// What a viewport does when the window changes size.
enum ResizeBehaviour {
    kResizeKeep = 0,     // keeps its pixels
    kResizeStretch = 1,  // the logical screen covers the whole window
    kResizePixels = 2,   // one logical unit per pixel
    kResizeFit = 3,      // the logical screen as large as fits with its own
                         // aspect, centred; the rest of the window is bars
};

// Maps the logical screen onto window pixels.
struct Viewport {
    float x, y;                       // origin in pixels
    float width, height;              // size in pixels
    float scaleX, scaleY;             // pixels per logical unit
    float clearR, clearG, clearB;     // clear colour
    uint8_t clearEachFrame;           // beginFrame clears the colour buffer when set
    ViewportResizeCallback onResize;  // called after a window resize; may be null
    int resizeBehaviour;              // a ResizeBehaviour
    float logicalWidth, logicalHeight;
};

// Counts of the frame being recorded (and, after endFrame, of the frame executed).
struct FrameStats {
    int rops;       // render operations in the list
    int batches;    // draw operations (one glDrawArrays each when executed)
    int vertices;   // vertices recorded
    int drawCalls;  // glDrawArrays calls actually issued by the last endFrame
};

// ---- Set-up (initDisplay in render/Display.h calls these once video is up) ----
void initRenderer();                      // fills the rotation tables; logs "VBOs disabled"
void setRendererHeadless(bool headless);  // true: never touch GL nor swap buffers
bool rendererHeadless();
void setRendererWindowSize(int width, int height);  // window size in pixels after a mode change
void setCurrentViewport(Viewport *viewport);        // the viewport drawing goes through (may be null)
Viewport *currentViewport();                        // never null: a built-in 800 x 480 one when none set

// ---- Viewports ----
void initViewport(Viewport *viewport);  // zeroes it, black clear colour with clearing on
void setLogicalSize(Viewport *viewport, float logicalWidth, float logicalHeight);
void setPixelViewport(Viewport *viewport, float width, float height, float x, float y);
void setWindowViewport(Viewport *viewport);
void setClearColour(Viewport *viewport, const Colour *colour);
void setClearColour(Viewport *viewport, float r, float g, float b);
void disableClear(Viewport *viewport);
void setResizeBehaviour(Viewport *viewport, int mode);
// Scales the viewport's logical screen into the window with its aspect kept
// (kResizeFit), centred, whole pixels.
void fitLogicalSize(Viewport *viewport);
void applyViewport(Viewport *viewport);
void onWindowResized(Viewport *viewport, int width, int height);
void screenToLogical(const Viewport *viewport, float *x, float *y);
void screenToLogical(const Viewport *viewport, int *x, int *y);

// ---- Viewports that follow window resizes ----
// The highest number of viewports kept registered.
const int kMaxViewports = 32;
bool registerViewport(Viewport *viewport);  // false (and logged) when 32 are registered
void forgetViewports();                     // none registered (the GL surface went away)
int viewportCount();
Viewport *viewportAt(int index);
int logicalWidth();   // of the current viewport, as integers
int logicalHeight();  // (800 x 480 without a viewport)

// ---- Per frame ----
// Input polling and frame pacing are the main loop's (beginDisplayFrame and
// endDisplayFrame in app/MainLoop.h).
void beginFrame();  // empties the lists
void endFrame();    // clears, executes the list, pops matrices, swaps
// The frame being recorded paints every pixel of the viewport itself: its
// clear is left out (the bars of a fitted screen are still cleared).
void frameCoversViewport();
// endFrame without the swap: the picture stays in the back buffer
// for glReadPixels (screenshots, pixel tests).
void endFrameWithoutSwap();

// ---- Drawing (record only) ----
// A width or size of exactly 0 means the texture's width; alpha exactly 0
// records nothing; a null colour draws white.
void drawQuad(const Texture *texture, float x, float y, float w, float h, const Colour *colour, float alpha);
void drawQuadRegion(const Texture *texture, float x, float y, float w, float h, float fu, float fv, float fw, float fh,
                    bool quarterTurn, const Colour *colour, float alpha);
void drawRotated(const Texture *texture, float x, float y, float size, float angle, const Colour *colour, float alpha);
void drawRotated(const Texture *texture, const float *position, float size, float angle, const Colour *colour,
                 float alpha);
void drawCentred(const Texture *texture, float cx, float cy, float halfSize, float angle, const Colour *colour,
                 float alpha);
void drawCentred(const Texture *texture, const float *centre, float halfSize, float angle, const Colour *colour,
                 float alpha);
// drawCentred of only the middle of the picture, out to `reach` (0..1) of
// the way to its edges: where the rest is transparent it looks the same and
// fills fewer pixels. A reach of 1 or more is drawCentred.
void drawCentredPart(const Texture *texture, float cx, float cy, float halfSize, float reach, float angle,
                     const Colour *colour, float alpha);

// One sprite of a row recorded with drawSpriteRow.
struct RowSprite {
    const Texture *texture;  // null draws a flat colour
    float x;                 // left edge
    const float *tint;       // r, g, b
};
// Records count untransformed w x h sprites with their top edge at y, fully
// opaque: the same as a drawQuad per sprite, in one tight loop. Sprites that
// draw from one GL texture stay in one batch. The tile map draws through it.
void drawSpriteRow(const RowSprite *sprites, int count, float y, float w, float h);

// ---- State operations (record ROPs) ----
void setBlendMode(int mode);  // skipped when equal to the last mode requested (starts at Alpha)
int lastBlendMode();
void pushTransform(float x, float y, float scale, float angle);
void pushTransform(const Transform &transform);
// Vectors of 3 floats; a null vector is the identity. Flags are set where a
// vector differs from the identity.
void pushTransformVectors(const float *translation, const float *rotation, const float *scale);
void popTransform();
void popTransforms(int count);
int transformDepth();
void pushScissor(int x, int y, int w, int h);  // logical units
void popScissor();
void popScissors(int count);
int scissorDepth();
void clearScreen();
void copyScreenToTexture(const Texture *texture);

// ---- Inspection (tests, benchmarks, diagnostics) ----
int ropCount();  // ROPs recorded so far this frame (including an open empty one)
const ROP *getRop(int index);
FrameStats frameStats();      // the frame being recorded
FrameStats lastFrameStats();  // the frame the last endFrame executed

// ---- GL state cache (used by execution and the texture manager) ----
void applyBlendMode(int mode);             // sets GL blend state unless already cached; ignores modes above 3
void bindTexture(const Texture *texture);  // binds (a sub-texture through its parent); null disables texturing
void forgetGLState();                      // call after binding or deleting textures behind the cache's back
