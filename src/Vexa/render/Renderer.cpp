// Recording and execution of the per-frame render operation list.
//
// Recording (everything between beginFrame and endFrame) writes only into the
// fixed pools below and never calls GL. Execution walks the list once in
// endFrame. When a pool runs out the limit is logged once and every later
// operation of that frame is dropped; nothing is written past a pool.
#include "render/Renderer.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/SdlGles.h"
#include "platform/Video.h"
#include "render/Texture.h"
#include "util/Log.h"

namespace {

const int kRotationSteps = 2048;                     // entries per rotation table
const float kStepsPerDegree = 5.688889f;             // 2048 / 360
const int kCornerSteps[4] = {1280, 1792, 768, 256};  // TL, TR, BL, BR offsets into the tables
const unsigned kUnknownName = ~0u;                   // texture cache: nothing known to be bound

// The big pools live apart from the small state so they stay zero-filled BSS.
ROP gRops[kMaxRops];
VBuffer gBuffers[kMaxVBuffers];

// Everything else the renderer keeps between calls.
struct RendererState {
    int ropCount = 1;                            // ROPs in the list; gRops[ropCount - 1] is the current one
    int bufferIndex = 0;                         // current VBuffer of the pool; kMaxVBuffers once exhausted
    int transformDepth = 0;                      // recorded pushes outstanding
    int scissorDepth = 0;                        // recorded scissor entries
    int scissorStack[kMaxScissorDepth][4] = {};  // pixel rectangles, bottom first
    int requestedBlend = Alpha;                  // last mode recorded; survives frames like the GL state does
    bool ropsFull = false;                       // the ROP limit was hit this frame
    bool buffersFull = false;                    // the VBuffer limit was hit this frame
    bool coversViewport = false;                 // the frame paints the whole viewport: no clear
    FrameStats last = {};                        // counts of the last executed frame

    bool headless = false;  // never touch GL
    int windowWidth = 800;  // pixels, as reported by the video layer
    int windowHeight = 480;
    Viewport *viewport = nullptr;             // current viewport, null: the built-in one
    Viewport builtin = {};                    // 800 x 480 at scale 1, for runs without a video set-up
    Viewport *following[kMaxViewports] = {};  // viewports that follow window resizes
    int followingCount = 0;

    // GL state cache (execution side).
    int glBlend = -1;  // blend mode last applied, -1 unknown
    unsigned boundName = kUnknownName;
    int texturing = -1;       // GL_TEXTURE_2D: 1 on, 0 off, -1 unknown
    int texCoordArray = -1;   // texture-coordinate client array: 1, 0, -1 unknown
    int textureReplace = -1;  // texture environment: 1 GL_REPLACE, 0 GL_MODULATE, -1 unknown
    int glMatrixDepth = 0;    // matrices pushed by execution this frame

    bool tablesReady = false;
    float cosTable[kRotationSteps] = {};
    float sinTable[kRotationSteps] = {};
};

RendererState gR;

bool glActive() { return !gR.headless && SDL_GLES_IsCurrent(); }

void fillRotationTables()
{
    const float root2 = sqrtf(2.0f);
    for (int i = 0; i < kRotationSteps; ++i) {
        float a = (float)i * 6.2831855f * 0.00048828125f;
        gR.cosTable[i] = root2 * cosf(a);
        gR.sinTable[i] = root2 * sinf(a);
    }
    gR.tablesReady = true;
}

const Texture *rootTexture(const Texture *t)
{
    while (t && t->parent) t = t->parent;
    return t;
}

// Two textures batch together when both are null or draw from one GL texture.
// Textures without a GL name (headless) are the same only as the same record.
bool sameTexture(const Texture *a, const Texture *b)
{
    if (!a || !b) return a == b;
    const Texture *ra = rootTexture(a);
    const Texture *rb = rootTexture(b);
    if (ra->glName != 0 && rb->glName != 0) return ra->glName == rb->glName;
    return ra == rb;
}

void resetBuffer(VBuffer *buffer)
{
    buffer->vertexCount = 0;
    buffer->indexCount = 0;
    buffer->texture = nullptr;
    buffer->closed = 0;
}

// The pool's current VBuffer, or null once the pool is exhausted.
VBuffer *poolBuffer()
{
    if (gR.bufferIndex < kMaxVBuffers) return &gBuffers[gR.bufferIndex];
    if (!gR.buffersFull) logError("Too many VBuffers requested! Limit : %d", (int)kMaxVBuffers);
    gR.buffersFull = true;
    return nullptr;
}

// Closes the current VBuffer and moves to the next one (reset), if any.
void advancePool()
{
    if (gR.bufferIndex >= kMaxVBuffers) return;
    gBuffers[gR.bufferIndex].closed = 1;
    if (++gR.bufferIndex < kMaxVBuffers) resetBuffer(&gBuffers[gR.bufferIndex]);
}

// Opens a fresh empty ROP after the current one; null when the list is full.
ROP *openRop()
{
    if (gR.ropCount >= kMaxRops) {
        if (!gR.ropsFull) logError("Too many ROPs! Limit : %d", (int)kMaxRops);
        gR.ropsFull = true;
        return nullptr;
    }
    ROP *current = &gRops[gR.ropCount - 1];
    if (current->type == RopDraw && current->buffer) {
        current->buffer->closed = 1;
        if (gR.bufferIndex < kMaxVBuffers && current->buffer == &gBuffers[gR.bufferIndex]) advancePool();
    }
    ROP *rop = &gRops[gR.ropCount++];
    memset(rop, 0, sizeof(*rop));
    return rop;
}

// Once a pool ran out, the rest of the frame is dropped.
bool recordingStopped() { return gR.ropsFull || gR.buffersFull; }

// The ROP a state operation writes into: the current one while empty.
ROP *stateRop()
{
    if (recordingStopped()) return nullptr;
    ROP *current = &gRops[gR.ropCount - 1];
    return current->type == RopEmpty ? current : openRop();
}

// Finds room for one sprite (6 vertices) with the given texture, following
// the batching rule; null when a limit was reached.
Vertex *reserveSprite(const Texture *texture)
{
    if (recordingStopped()) return nullptr;
    VBuffer *buffer = poolBuffer();
    if (!buffer) return nullptr;
    if (buffer->vertexCount > 0 || buffer->closed) {
        if (buffer->closed || buffer->vertexCount + 6 >= kVBufferVertices || !sameTexture(buffer->texture, texture)) {
            advancePool();
            buffer = poolBuffer();
            if (!buffer) return nullptr;
        }
    }
    if (buffer->vertexCount == 0) buffer->texture = texture;

    ROP *rop = &gRops[gR.ropCount - 1];
    if (rop->type > RopDraw || (rop->type == RopDraw && rop->buffer != buffer)) {
        rop = openRop();  // the previous draw's buffer is already closed, ours stays open
        if (!rop) return nullptr;
    }
    if (rop->type == RopEmpty) {
        rop->type = RopDraw;
        rop->buffer = buffer;
    }
    Vertex *v = buffer->vertices + buffer->vertexCount;
    buffer->vertexCount += 6;
    buffer->indexCount += 6;
    return v;
}

// Corner positions and texture coordinates in the order TL, TR, BL, BR.
struct Quad {
    float x[4], y[4];
    float u[4], v[4];
};

// The texture's corners (stored TL, BL, BR, TR) in quad order TL, TR, BL, BR.
void textureCorners(const Texture *texture, Quad *quad)
{
    if (!texture) {
        memset(quad->u, 0, sizeof(quad->u));
        memset(quad->v, 0, sizeof(quad->v));
        return;
    }
    static const int order[4] = {CornerTopLeft, CornerTopRight, CornerBottomLeft, CornerBottomRight};
    for (int k = 0; k < 4; ++k) {
        quad->u[k] = texture->u[order[k]];
        quad->v[k] = texture->v[order[k]];
    }
}

void emitQuad(const Texture *texture, const Quad &quad, const Colour *colour, float alpha)
{
    Vertex *v = reserveSprite(texture);
    if (!v) return;
    static const Colour white = {1.0f, 1.0f, 1.0f};
    if (!colour) colour = &white;
    // The four corners once, then copied whole into the two triangles
    // TL, TR, BL and TR, BR, BL: the hottest loop of a frame's recording.
    Vertex corner[4];
    for (int k = 0; k < 4; ++k)
        corner[k] = {quad.x[k], quad.y[k], colour->r, colour->g, colour->b, alpha, quad.u[k], quad.v[k], {0.0f, 0.0f}};
    v[0] = corner[0];
    v[1] = corner[1];
    v[2] = corner[2];
    v[3] = corner[1];
    v[4] = corner[3];
    v[5] = corner[2];
}

inline void putVertex(Vertex &out, float x, float y, const Colour &c, float u, float v)
{
    out.x = x;
    out.y = y;
    out.r = c.r;
    out.g = c.g;
    out.b = c.b;
    out.a = 1.0f;
    out.u = u;
    out.v = v;
}

// One opaque axis-aligned sprite straight into its six vertices (triangles
// TL, TR, BL and TR, BR, BL). The padding is never written: it stays zero.
inline void writeRowSprite(Vertex *v, const RowSprite &sprite, float y0, float y1, float w)
{
    static const float kNoCoords[4] = {0, 0, 0, 0};
    const float x0 = sprite.x, x1 = sprite.x + w;
    const Colour tint = {sprite.tint[0], sprite.tint[1], sprite.tint[2]};  // read once
    const float *u = sprite.texture ? sprite.texture->u : kNoCoords;
    const float *t = sprite.texture ? sprite.texture->v : kNoCoords;
    const float uTL = u[CornerTopLeft], vTL = t[CornerTopLeft];
    const float uTR = u[CornerTopRight], vTR = t[CornerTopRight];
    const float uBL = u[CornerBottomLeft], vBL = t[CornerBottomLeft];
    const float uBR = u[CornerBottomRight], vBR = t[CornerBottomRight];
    putVertex(v[0], x0, y0, tint, uTL, vTL);
    putVertex(v[1], x1, y0, tint, uTR, vTR);
    putVertex(v[2], x0, y1, tint, uBL, vBL);
    putVertex(v[3], x1, y0, tint, uTR, vTR);
    putVertex(v[4], x1, y1, tint, uBR, vBR);
    putVertex(v[5], x0, y1, tint, uBL, vBL);
}

void setRect(Quad *quad, float x, float y, float w, float h)
{
    quad->x[0] = x;
    quad->y[0] = y;
    quad->x[1] = x + w;
    quad->y[1] = y;
    quad->x[2] = x;
    quad->y[2] = y + h;
    quad->x[3] = x + w;
    quad->y[3] = y + h;
}

// Table index of an angle in degrees: trunc(angle * 2048 / 360) wrapped to 0..2047.
int rotationIndex(float angle)
{
    double steps = (double)angle * kStepsPerDegree;
    if (!std::isfinite(steps)) return 0;
    int i = (int)fmod(steps, (double)kRotationSteps);
    return ((i % kRotationSteps) + kRotationSteps) % kRotationSteps;
}

// A square about (cx, cy) reaching `half` each way, turned counter-clockwise
// on screen, showing the texture's middle out to `reach` of the way to its edges.
void drawSquare(const Texture *texture, float cx, float cy, float half, float angle, const Colour *colour, float alpha,
                float reach = 1.0f)
{
    Quad quad;
    half *= reach;
    angle = -angle;
    if (angle == 0.0f) {
        setRect(&quad, cx - half, cy - half, 2.0f * half, 2.0f * half);
    } else {
        if (!gR.tablesReady) fillRotationTables();
        int i = rotationIndex(angle);
        for (int k = 0; k < 4; ++k) {
            int j = (i + kCornerSteps[k]) % kRotationSteps;
            quad.x[k] = cx + half * gR.cosTable[j];
            quad.y[k] = cy + half * gR.sinTable[j];
        }
    }
    textureCorners(texture, &quad);
    if (reach != 1.0f) {
        const float uc = (quad.u[0] + quad.u[3]) * 0.5f, vc = (quad.v[0] + quad.v[3]) * 0.5f;
        for (int k = 0; k < 4; ++k) {
            quad.u[k] = uc + (quad.u[k] - uc) * reach;
            quad.v[k] = vc + (quad.v[k] - vc) * reach;
        }
    }
    emitQuad(texture, quad, colour, alpha);
}

void recordScissor(const int rect[4])
{
    ROP *rop = stateRop();
    if (!rop) return;
    rop->type = RopScissor;
    memcpy(rop->scissor, rect, sizeof(rop->scissor));
}

// ---- Execution ----

void setTexCoordArray(bool on)
{
    if (gR.texCoordArray == (on ? 1 : 0)) return;
    if (on)
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    else
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    gR.texCoordArray = on ? 1 : 0;
}

// A batch whose every vertex is opaque white shows its texture as it is.
bool plainWhite(const VBuffer *buffer)
{
    for (int i = 0; i < buffer->vertexCount; ++i) {
        const Vertex &v = buffer->vertices[i];
        if (v.r != 1.0f || v.g != 1.0f || v.b != 1.0f || v.a != 1.0f) return false;
    }
    return true;
}

// GL_REPLACE gives the same pixels as modulating by opaque white, and the
// software renderer then skips the colour interpolation of every pixel.
void setTextureReplace(bool on)
{
    if (gR.textureReplace == (on ? 1 : 0)) return;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, on ? GL_REPLACE : GL_MODULATE);
    gR.textureReplace = on ? 1 : 0;
}

int executeDraw(VBuffer *buffer)
{
    int drawn = 0;
    if (buffer->vertexCount > 0) {
        bindTexture(buffer->texture);
        setTexCoordArray(buffer->texture != nullptr);
        if (buffer->texture) setTextureReplace(plainWhite(buffer));
        const Vertex *v = buffer->vertices;
        glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &v->x);
        glColorPointer(4, GL_FLOAT, sizeof(Vertex), &v->r);
        if (buffer->texture) glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &v->u);
        glDrawArrays(GL_TRIANGLES, 0, buffer->vertexCount);
        drawn = 1;
    }
    buffer->vertexCount = 0;
    buffer->indexCount = 0;
    return drawn;
}

void executePush(const Transform &t)
{
    glPushMatrix();
    ++gR.glMatrixDepth;
    if (t.hasScale) glScalef(t.sx, t.sy, t.sz);
    if (t.hasTranslation) glTranslatef(t.tx, t.ty, t.tz);
    if (t.hasRotation) glRotatef(-t.rz, 0.0f, 0.0f, 1.0f);
}

void popMatrices(int count)
{
    while (count-- > 0 && gR.glMatrixDepth > 0) {
        glPopMatrix();
        --gR.glMatrixDepth;
    }
}

// Runs the list against GL; returns the number of glDrawArrays calls.
int executeRops()
{
    const Viewport *vp = currentViewport();
    int drawCalls = 0;
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    gR.texCoordArray = -1;
    for (int i = 0; i < gR.ropCount; ++i) {
        ROP &rop = gRops[i];
        switch (rop.type) {
        case RopDraw:
            drawCalls += executeDraw(rop.buffer);
            break;
        case RopBlend:
            applyBlendMode(rop.blendMode);
            break;
        case RopPushTransform:
            executePush(rop.transform);
            break;
        case RopPopTransform:
            popMatrices(1);
            break;
        case RopPopAllTransforms:
            popMatrices(gR.glMatrixDepth);
            break;
        case RopClear:
            glClear(GL_COLOR_BUFFER_BIT);
            break;
        case RopCopyScreen:
            if (rop.texture) {
                bindTexture(rop.texture);
                glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, (GLint)vp->x, (GLint)vp->y, (GLsizei)vp->width,
                                 (GLsizei)vp->height, 0);
            }
            break;
        case RopScissor:
            glEnable(GL_SCISSOR_TEST);
            glScissor(rop.scissor[0], rop.scissor[1], rop.scissor[2], rop.scissor[3]);
            break;
        case RopScissorOff:
            glDisable(GL_SCISSOR_TEST);
            break;
        default:
            break;
        }
    }
    setTexCoordArray(false);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    return drawCalls;
}

// Without GL the batches are only emptied.
void discardRops()
{
    for (int i = 0; i < gR.ropCount; ++i) {
        if (gRops[i].type == RopDraw && gRops[i].buffer) {
            gRops[i].buffer->vertexCount = 0;
            gRops[i].buffer->indexCount = 0;
        }
    }
}

void windowRect(const Viewport *vp, int rect[4])
{
    rect[0] = (int)vp->x;
    rect[1] = (int)vp->y;
    rect[2] = (int)vp->width;
    rect[3] = (int)vp->height;
}

}  // namespace

// ---- Set-up ----

void initRenderer()
{
    // Only client-side arrays are used; the indexed VBO path is not built.
    logInfo("VBOs disabled");
    fillRotationTables();
}

void setRendererHeadless(bool headless)
{
    gR.headless = headless;
    forgetGLState();
}

bool rendererHeadless() { return gR.headless; }

void setRendererWindowSize(int width, int height)
{
    if (width <= 0 || height <= 0) return;
    gR.windowWidth = width;
    gR.windowHeight = height;
}

void setCurrentViewport(Viewport *viewport) { gR.viewport = viewport; }

Viewport *currentViewport()
{
    if (gR.viewport) return gR.viewport;
    if (gR.builtin.logicalWidth == 0.0f) {
        initViewport(&gR.builtin);
        setPixelViewport(&gR.builtin, 800.0f, 480.0f, 0.0f, 0.0f);
    }
    return &gR.builtin;
}

// ---- Viewports ----

void initViewport(Viewport *viewport)
{
    memset(viewport, 0, sizeof(*viewport));
    viewport->scaleX = viewport->scaleY = 1.0f;
    viewport->clearEachFrame = 1;
}

void setLogicalSize(Viewport *viewport, float logicalWidth, float logicalHeight)
{
    if (!viewport || logicalWidth <= 0.0f || logicalHeight <= 0.0f) return;
    viewport->x = viewport->y = 0.0f;
    viewport->width = (float)gR.windowWidth;
    viewport->height = (float)gR.windowHeight;
    viewport->scaleX = viewport->width / logicalWidth;
    viewport->scaleY = viewport->height / logicalHeight;
    viewport->logicalWidth = logicalWidth;
    viewport->logicalHeight = logicalHeight;
    if (viewport == gR.viewport) applyViewport(viewport);
}

void fitLogicalSize(Viewport *viewport)
{
    if (!viewport || viewport->logicalWidth <= 0.0f || viewport->logicalHeight <= 0.0f) return;
    float windowW = (float)gR.windowWidth, windowH = (float)gR.windowHeight;
    float scale = std::min(windowW / viewport->logicalWidth, windowH / viewport->logicalHeight);
    viewport->width = floorf(viewport->logicalWidth * scale + 0.5f);
    viewport->height = floorf(viewport->logicalHeight * scale + 0.5f);
    viewport->x = floorf((windowW - viewport->width) / 2.0f);
    viewport->y = floorf((windowH - viewport->height) / 2.0f);
    viewport->scaleX = viewport->width / viewport->logicalWidth;
    viewport->scaleY = viewport->height / viewport->logicalHeight;
    if (viewport == gR.viewport) applyViewport(viewport);
}

void setPixelViewport(Viewport *viewport, float width, float height, float x, float y)
{
    if (!viewport) return;
    viewport->x = x;
    viewport->y = y;
    viewport->width = viewport->logicalWidth = width;
    viewport->height = viewport->logicalHeight = height;
    viewport->scaleX = viewport->scaleY = 1.0f;
    if (viewport == gR.viewport) applyViewport(viewport);
}

void setWindowViewport(Viewport *viewport)
{
    setPixelViewport(viewport, (float)gR.windowWidth, (float)gR.windowHeight, 0.0f, 0.0f);
}

void setClearColour(Viewport *viewport, const Colour *colour)
{
    if (viewport && colour) setClearColour(viewport, colour->r, colour->g, colour->b);
}

void setClearColour(Viewport *viewport, float r, float g, float b)
{
    if (!viewport) return;
    viewport->clearR = r;
    viewport->clearG = g;
    viewport->clearB = b;
    viewport->clearEachFrame = 1;
}

void disableClear(Viewport *viewport)
{
    if (viewport) viewport->clearEachFrame = 0;
}

void setResizeBehaviour(Viewport *viewport, int mode)
{
    if (viewport) viewport->resizeBehaviour = mode;
}

void applyViewport(Viewport *viewport)
{
    if (!viewport || !glActive()) return;
    glViewport((GLint)viewport->x, (GLint)viewport->y, (GLsizei)viewport->width, (GLsizei)viewport->height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glOrthof(0.0f, viewport->logicalWidth, viewport->logicalHeight, 0.0f, -1.0f, 1.0f);
}

void onWindowResized(Viewport *viewport, int width, int height)
{
    if (!viewport) return;
    setRendererWindowSize(width, height);
    switch (viewport->resizeBehaviour) {
    case kResizeKeep:
        break;
    case kResizeStretch:
        setLogicalSize(viewport, viewport->logicalWidth, viewport->logicalHeight);
        break;
    case kResizePixels:
        setWindowViewport(viewport);
        break;
    case kResizeFit:
        fitLogicalSize(viewport);
        break;
    default:
        logError("Viewport resize behaviour not supported");
        break;
    }
    if (viewport->onResize) viewport->onResize(width, height);
    if (viewport == gR.viewport) applyViewport(viewport);
}

void screenToLogical(const Viewport *viewport, float *x, float *y)
{
    if (!viewport) return;
    float sx = viewport->scaleX != 0.0f ? viewport->scaleX : 1.0f;
    float sy = viewport->scaleY != 0.0f ? viewport->scaleY : 1.0f;
    // Window rows count from the top, the viewport's origin from the bottom.
    float top = (float)gR.windowHeight - viewport->y - viewport->height;
    if (x) *x = floorf((*x - viewport->x) / sx);
    if (y) *y = floorf((*y - top) / sy);
}

bool registerViewport(Viewport *viewport)
{
    if (!viewport) return false;
    for (int i = 0; i < gR.followingCount; ++i)
        if (gR.following[i] == viewport) return true;
    if (gR.followingCount >= kMaxViewports) {
        logError("Too many viewports! Limit : %d", kMaxViewports);
        return false;
    }
    gR.following[gR.followingCount++] = viewport;
    return true;
}

void forgetViewports() { gR.followingCount = 0; }

int viewportCount() { return gR.followingCount; }

Viewport *viewportAt(int index) { return index >= 0 && index < gR.followingCount ? gR.following[index] : nullptr; }

int logicalWidth() { return (int)currentViewport()->logicalWidth; }
int logicalHeight() { return (int)currentViewport()->logicalHeight; }

void screenToLogical(const Viewport *viewport, int *x, int *y)
{
    float fx = x ? (float)*x : 0.0f;
    float fy = y ? (float)*y : 0.0f;
    screenToLogical(viewport, &fx, &fy);
    if (x) *x = (int)fx;
    if (y) *y = (int)fy;
}

// ---- Per frame ----

namespace {

// Clears the parts of the window outside a viewport that does not cover it
// (a fitted screen's bars) to black: nothing draws there, and after a swap
// their contents are undefined. Screens that do not clear still paint every
// pixel of the viewport itself.
void clearBars(const Viewport *vp)
{
    int x = (int)vp->x, y = (int)vp->y, w = (int)vp->width, h = (int)vp->height;
    int windowW = gR.windowWidth, windowH = gR.windowHeight;
    if (x <= 0 && y <= 0 && x + w >= windowW && y + h >= windowH) return;
    const int bars[4][4] = {
        {0, 0, x, windowH},                    // left
        {x + w, 0, windowW - x - w, windowH},  // right
        {x, 0, w, y},                          // below
        {x, y + h, w, windowH - y - h},        // above
    };
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    for (const int *bar : bars) {
        if (bar[2] <= 0 || bar[3] <= 0) continue;
        glScissor(bar[0], bar[1], bar[2], bar[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace

void beginFrame()
{
    memset(&gRops[0], 0, sizeof(ROP));
    gR.ropCount = 1;
    gR.bufferIndex = 0;
    resetBuffer(&gBuffers[0]);
    gR.scissorDepth = 0;
    gR.transformDepth = 0;
    gR.ropsFull = false;
    gR.buffersFull = false;
    gR.coversViewport = false;
    setInFrame(true);
}

void frameCoversViewport() { gR.coversViewport = true; }

namespace {

// The window before the list runs: the viewport's clear colour unless the
// frame covers the viewport, black bars around a fitted screen.
void clearWindow()
{
    const Viewport *vp = currentViewport();
    if (vp->clearEachFrame && !gR.coversViewport) {
        glClearColor(vp->clearR, vp->clearG, vp->clearB, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    clearBars(vp);
    glEnable(GL_TEXTURE_2D);
    gR.texturing = 1;
}

// Executes (or, without GL, discards) the recorded list; true when GL ran it.
bool finishFrame()
{
    // Close the last batch so the list is complete.
    ROP *last = &gRops[gR.ropCount - 1];
    if (last->type == RopDraw && last->buffer) last->buffer->closed = 1;

    FrameStats stats = frameStats();
    bool executed = glActive();
    if (executed) {
        clearWindow();
        stats.drawCalls = executeRops();
        popMatrices(gR.glMatrixDepth);
    } else {
        discardRops();
    }
    gR.last = stats;
    setInFrame(false);
    return executed;
}

}  // namespace

void endFrame()
{
    if (finishFrame()) SDL_GLES_SwapBuffers();
}

void endFrameWithoutSwap() { finishFrame(); }

// ---- Drawing ----

void drawQuad(const Texture *texture, float x, float y, float w, float h, const Colour *colour, float alpha)
{
    if (alpha == 0.0f) return;
    if (w == 0.0f && texture) w = (float)texture->width;
    Quad quad;
    setRect(&quad, x, y, w, h);
    textureCorners(texture, &quad);
    emitQuad(texture, quad, colour, alpha);
}

void drawQuadRegion(const Texture *texture, float x, float y, float w, float h, float fu, float fv, float fw, float fh,
                    bool quarterTurn, const Colour *colour, float alpha)
{
    if (alpha == 0.0f) return;
    if (w == 0.0f && texture) w = (float)texture->width;
    Quad quad;
    setRect(&quad, x, y, w, h);
    if (!texture) {
        textureCorners(nullptr, &quad);
    } else {
        float du = texture->u[CornerTopRight] - texture->u[CornerTopLeft];
        float dv = texture->v[CornerBottomLeft] - texture->v[CornerTopLeft];
        float us = texture->u[CornerTopLeft] + fu * du;
        float vs = texture->v[CornerTopLeft] + fv * dv;
        float ue = us + fw * du;
        float ve = vs + fh * dv;
        // Quad order TL, TR, BL, BR.
        if (!quarterTurn) {
            const float u[4] = {us, ue, us, ue}, v[4] = {vs, vs, ve, ve};
            memcpy(quad.u, u, sizeof(u));
            memcpy(quad.v, v, sizeof(v));
        } else {
            const float u[4] = {us, us, ue, ue}, v[4] = {ve, vs, ve, vs};
            memcpy(quad.u, u, sizeof(u));
            memcpy(quad.v, v, sizeof(v));
        }
    }
    emitQuad(texture, quad, colour, alpha);
}

void drawSpriteRow(const RowSprite *sprites, int count, float y, float w, float h)
{
    const float y1 = y + h;
    int i = 0;
    while (i < count) {
        // The first sprite goes through the batching rule, the ones after it
        // are appended while they share its batch's GL texture and fit.
        Vertex *v = reserveSprite(sprites[i].texture);
        if (!v) return;
        writeRowSprite(v, sprites[i], y, y1, w);
        VBuffer *buffer = &gBuffers[gR.bufferIndex];
        const Texture *root = rootTexture(buffer->texture);
        int used = buffer->vertexCount;  // kept in a register while the loop writes vertices
        for (++i; i < count && used + 6 < kVBufferVertices; ++i) {
            const Texture *texture = sprites[i].texture;
            if (rootTexture(texture) != root && !sameTexture(buffer->texture, texture)) break;
            writeRowSprite(buffer->vertices + used, sprites[i], y, y1, w);
            used += 6;
        }
        buffer->indexCount += used - buffer->vertexCount;
        buffer->vertexCount = used;
    }
}

void drawRotated(const Texture *texture, float x, float y, float size, float angle, const Colour *colour, float alpha)
{
    if (alpha == 0.0f) return;
    if (size == 0.0f && texture) size = (float)texture->width;
    float half = size * 0.5f;
    drawSquare(texture, x + half, y + half, half, angle, colour, alpha);
}

void drawRotated(const Texture *texture, const float *position, float size, float angle, const Colour *colour,
                 float alpha)
{
    if (position) drawRotated(texture, position[0], position[1], size, angle, colour, alpha);
}

void drawCentred(const Texture *texture, float cx, float cy, float halfSize, float angle, const Colour *colour,
                 float alpha)
{
    if (alpha == 0.0f) return;
    if (halfSize == 0.0f && texture) halfSize = (float)texture->width;
    drawSquare(texture, cx, cy, halfSize, angle, colour, alpha);
}

void drawCentred(const Texture *texture, const float *centre, float halfSize, float angle, const Colour *colour,
                 float alpha)
{
    if (centre) drawCentred(texture, centre[0], centre[1], halfSize, angle, colour, alpha);
}

void drawCentredPart(const Texture *texture, float cx, float cy, float halfSize, float reach, float angle,
                     const Colour *colour, float alpha)
{
    if (alpha == 0.0f || reach <= 0.0f) return;
    if (halfSize == 0.0f && texture) halfSize = (float)texture->width;
    drawSquare(texture, cx, cy, halfSize, angle, colour, alpha, std::min(reach, 1.0f));
}

// ---- State operations ----

void setBlendMode(int mode)
{
    if (mode < Opaque || mode > AlphaTest || mode == gR.requestedBlend) return;
    ROP *rop = stateRop();
    if (!rop) return;  // dropped: GL keeps the old mode, so remember that one
    rop->type = RopBlend;
    rop->blendMode = mode;
    gR.requestedBlend = mode;
}

int lastBlendMode() { return gR.requestedBlend; }

void pushTransform(const Transform &transform)
{
    if (gR.transformDepth >= kMaxTransformDepth) {
        logError("Transform stack overflow!");
        return;
    }
    ++gR.transformDepth;
    ROP *rop = stateRop();
    if (!rop) return;
    rop->type = RopPushTransform;
    rop->transform = transform;
}

void pushTransform(float x, float y, float scale, float angle)
{
    Transform t = {};
    t.tx = x;
    t.ty = y;
    t.rz = angle;
    t.sx = t.sy = scale;
    t.sz = 1.0f;
    t.hasTranslation = (x != 0.0f || y != 0.0f);
    t.hasRotation = angle != 0.0f;
    t.hasScale = scale != 1.0f;
    pushTransform(t);
}

void pushTransformVectors(const float *translation, const float *rotation, const float *scale)
{
    Transform t = {};
    t.sx = t.sy = t.sz = 1.0f;
    if (translation) {
        t.tx = translation[0];
        t.ty = translation[1];
        t.tz = translation[2];
        t.hasTranslation = (t.tx != 0.0f || t.ty != 0.0f || t.tz != 0.0f);
    }
    if (rotation) {
        t.rx = rotation[0];
        t.ry = rotation[1];
        t.rz = rotation[2];
        t.hasRotation = (t.rx != 0.0f || t.ry != 0.0f || t.rz != 0.0f);
    }
    if (scale) {
        t.sx = scale[0];
        t.sy = scale[1];
        t.sz = scale[2];
        t.hasScale = (t.sx != 1.0f || t.sy != 1.0f || t.sz != 1.0f);
    }
    pushTransform(t);
}

void popTransform()
{
    if (gR.transformDepth <= 0) {
        logError("Transform stack underflow!");
        return;
    }
    --gR.transformDepth;
    ROP *rop = stateRop();
    if (rop) rop->type = RopPopTransform;
}

void popTransforms(int count)
{
    for (int i = 0; i < count; ++i) popTransform();
}

int transformDepth() { return gR.transformDepth; }

void pushScissor(int x, int y, int w, int h)
{
    if (gR.scissorDepth >= kMaxScissorDepth) {
        logError("Scissor stack overflow!");
        return;
    }
    const Viewport *vp = currentViewport();
    float sx = vp->logicalWidth > 0.0f ? vp->width / vp->logicalWidth : 1.0f;
    float sy = vp->logicalHeight > 0.0f ? vp->height / vp->logicalHeight : 1.0f;
    int *rect = gR.scissorStack[gR.scissorDepth++];
    rect[0] = (int)((float)x * sx) + (int)vp->x;
    rect[2] = (int)((float)w * sx);
    rect[3] = (int)((float)h * sy);
    rect[1] = (int)vp->y + (int)vp->height - (int)((float)y * sy) - rect[3];
    recordScissor(rect);
}

void popScissor()
{
    if (gR.scissorDepth <= 0) {
        logError("Scissor stack underflow!");
        return;
    }
    --gR.scissorDepth;
    if (gR.scissorDepth > 0) {
        recordScissor(gR.scissorStack[gR.scissorDepth - 1]);
    } else {
        int rect[4];
        windowRect(currentViewport(), rect);
        recordScissor(rect);
    }
}

void popScissors(int count)
{
    for (int i = 0; i < count; ++i) popScissor();
}

int scissorDepth() { return gR.scissorDepth; }

void clearScreen()
{
    ROP *rop = stateRop();
    if (rop) rop->type = RopClear;
}

void copyScreenToTexture(const Texture *texture)
{
    if (!texture) return;
    ROP *rop = stateRop();
    if (!rop) return;
    rop->type = RopCopyScreen;
    rop->texture = texture;
}

// ---- Inspection ----

int ropCount() { return gR.ropCount; }

const ROP *getRop(int index) { return index >= 0 && index < gR.ropCount ? &gRops[index] : nullptr; }

FrameStats frameStats()
{
    FrameStats stats = {};
    for (int i = 0; i < gR.ropCount; ++i) {
        const ROP &rop = gRops[i];
        if (rop.type == RopEmpty) continue;
        ++stats.rops;
        if (rop.type == RopDraw && rop.buffer) {
            ++stats.batches;
            stats.vertices += rop.buffer->vertexCount;
        }
    }
    return stats;
}

FrameStats lastFrameStats() { return gR.last; }

// ---- GL state cache ----

void applyBlendMode(int mode)
{
    if (mode < Opaque || mode > AlphaTest || !glActive() || mode == gR.glBlend) return;
    if (gR.glBlend == AlphaTest || gR.glBlend < 0) {
        glAlphaFunc(GL_ALWAYS, 0.0f);
        glDisable(GL_ALPHA_TEST);
    }
    switch (mode) {
    case Opaque:
        glDisable(GL_BLEND);
        break;
    case Alpha:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case Additive:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case AlphaTest:
        glDisable(GL_BLEND);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.4f);
        break;
    }
    gR.glBlend = mode;
}

void bindTexture(const Texture *texture)
{
    if (!glActive()) return;
    if (!texture) {
        if (gR.texturing != 0) glDisable(GL_TEXTURE_2D);
        gR.texturing = 0;
        return;
    }
    if (gR.texturing != 1) glEnable(GL_TEXTURE_2D);
    gR.texturing = 1;
    unsigned name = rootTexture(texture)->glName;
    if (name != gR.boundName) glBindTexture(GL_TEXTURE_2D, name);
    gR.boundName = name;
}

void forgetGLState()
{
    gR.glBlend = -1;
    gR.boundName = kUnknownName;
    gR.texturing = -1;
    gR.texCoordArray = -1;
    gR.textureReplace = -1;
}
