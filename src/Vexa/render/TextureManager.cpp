// Loading, registering and reloading textures.
#include "render/TextureManager.h"

#include <GLES/gl.h>
#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/SdlGles.h"
#include "render/PvrLoader.h"
#include "render/Renderer.h"
#include "util/ArchiveFS.h"
#include "util/Log.h"
#include "util/MemBuffer.h"
#include "util/NamedTable.h"

namespace {

// At most this many render textures are remembered for re-creation by reloadAllTextures.
const int kMaxRenderTextures = 16;  // blank screen-copy targets that a reload re-creates

// Maps each registered name to its Texture record, which getTexture and createRenderTexture
// allocate.
NamedTable &textureTable()
{
    // Lives (with everything it holds) until the process ends.
    static NamedTable *table = new NamedTable(32);
    return *table;
}

// Incremented on every successful load, reload or blank creation, so a changed serial tells a
// holder that the texture was refilled.
uint32_t gSerial = 0;                          // global load counter; the first load gets 1
Texture *gRenderTextures[kMaxRenderTextures];  // registered blank textures
int gRenderTextureCount = 0;

// GL calls are made only when the renderer is not headless and a GLES context is current;
// otherwise records keep their sizes with glName 0.
bool glAvailable() { return !rendererHeadless() && SDL_GLES_IsCurrent(); }

// Whole-image sprites must not pick up the opposite edge when filtered.
void setClampToEdge(GLuint name)
{
    // Leaves the texture bound to GL_TEXTURE_2D.
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Linear scan over at most kMaxRenderTextures entries.
bool isRenderTexture(const Texture *texture)
{
    for (int i = 0; i < gRenderTextureCount; ++i)
        if (gRenderTextures[i] == texture) return true;
    return false;
}

// Pixels ready for glTexImage2D: tightly packed RGB or RGBA bytes.
struct Pixels {
    uint8_t *data;  // malloc'ed, width x height x channels
    int channels;   // 3 or 4
};

// Returns the raw pixel value at x, y in the surface's own format, ready for SDL_GetRGBA.
uint32_t readPixel(const SDL_Surface *surface, int x, int y)
{
    // Rows are pitch bytes apart, which may exceed w times the bytes per pixel.
    const uint8_t *p = (const uint8_t *)surface->pixels + y * surface->pitch + x * surface->format->BytesPerPixel;
    switch (surface->format->BytesPerPixel) {
    case 1:
        return p[0];
    case 2: {
        uint16_t v;
        memcpy(&v, p, 2);
        return v;
    }
    case 3:
        // Three-byte pixels are assembled in memory order for the host byte order, so the value
        // lines up with the format's masks.
        return SDL_BYTEORDER == SDL_LIL_ENDIAN ? (uint32_t)(p[0] | p[1] << 8 | p[2] << 16)
                                               : (uint32_t)(p[2] | p[1] << 8 | p[0] << 16);
    default: {
        uint32_t v;
        memcpy(&v, p, 4);
        return v;
    }
    }
}

// Byte order R, G, B(, A) as SDL_image returns for true-colour PNGs.
bool isPlainRgb(const SDL_PixelFormat *f, int bytes)
{
    // Only on little-endian hosts with red in the lowest byte does memory order already read R, G,
    // B(, A), as glTexImage2D expects.
    if (f->BytesPerPixel != bytes || SDL_BYTEORDER != SDL_LIL_ENDIAN) return false;
    if (f->Rmask != 0xFF || f->Gmask != 0xFF00 || f->Bmask != 0xFF0000) return false;
    return bytes == 3 ? f->Amask == 0 : f->Amask == 0xFF000000u;
}

// Packs the surface for upload. Palette and other formats are converted;
// a colour key becomes transparency.
bool packPixels(SDL_Surface *surface, bool hasAlpha, Pixels *out)
{
    const int w = surface->w, h = surface->h;
    out->channels = hasAlpha ? 4 : 3;
    // Tightly packed: a 10 x 4 RGBA image takes 160 bytes plus the one spare.
    out->data = (uint8_t *)malloc((size_t)w * h * out->channels + 1);
    if (!out->data) return false;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const SDL_PixelFormat *f = surface->format;
    // A colour-keyed surface turns pixels equal to the key into alpha 0 in the per-pixel path.
    bool keyed = (surface->flags & SDL_SRCCOLORKEY) != 0;
    uint8_t *dst = out->data;
    if (isPlainRgb(f, out->channels)) {
        // Copied row by row because the surface pitch can be wider than the packed row.
        for (int y = 0; y < h; ++y)
            memcpy(dst + (size_t)y * w * out->channels, (const uint8_t *)surface->pixels + y * surface->pitch,
                   (size_t)w * out->channels);
    } else {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint32_t pixel = readPixel(surface, x, y);
                Uint8 r, g, b, a;
                SDL_GetRGBA(pixel, surface->format, &r, &g, &b, &a);
                if (keyed && pixel == f->colorkey) a = 0;
                *dst++ = r;
                *dst++ = g;
                *dst++ = b;
                // The alpha byte is written only for four channels, matching the size allocated
                // above.
                if (hasAlpha) *dst++ = a;
            }
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

// Makes the GL texture of a decoded image. The surface is freed either way.
void uploadPending(Texture *texture)
{
    SDL_Surface *surface = texture->pendingSurface;
    // The surface is detached first so the record never points at a surface freed below.
    texture->pendingSurface = nullptr;
    texture->uploaded = 0;
    texture->glName = 0;
    if (!surface) return;
    Pixels pixels = {nullptr, 0};
    // Headless, or when packing fails, the record is left with uploaded 0 and glName 0, and the
    // surface is still freed.
    if (glAvailable() && packPixels(surface, texture->hasAlpha != 0, &pixels)) {
        GLenum format = pixels.channels == 4 ? GL_RGBA : GL_RGB;
        GLuint name = 0;
        glEnable(GL_TEXTURE_2D);
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // Packed rows need not be 4-byte aligned: an RGB row of width 5 is 15 bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, format, surface->w, surface->h, 0, format, GL_UNSIGNED_BYTE, pixels.data);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        setClampToEdge(name);
        glDisable(GL_TEXTURE_2D);
        // Follows each direct GL binding change in this file.
        forgetGLState();
        texture->glName = name;
        texture->uploaded = 1;
    }
    free(pixels.data);
    SDL_FreeSurface(surface);
}

bool loadPvr(Texture *texture)
{
    // A missing or empty file fails before any GL work, leaving the record's size and serial
    // unchanged.
    MemBuffer *file = ArchiveFS::readFile(texture->name);
    if (!file || file->size == 0) {
        freeMemBuffer(file);
        logError("PVR texture not found : %s", texture->name);
        return false;
    }
    PvrHeader header;
    bool ok;
    unsigned int name = 0;
    if (glAvailable()) {
        // On success, name receives the GL texture created from the file.
        ok = PVRTTextureLoadFromPointer(file->data, file->size, &name, &header, true, 0);
        if (ok) setClampToEdge(name);
        forgetGLState();
    } else {
        // Headless, only the header is read so the record still gets its size.
        ok = parsePvrHeader(file->data, file->size, &header);  // size only, no GL texture
    }
    freeMemBuffer(file);
    if (!ok) {
        logError("Loading PVR texture failed (%s)", texture->name);
        return false;
    }
    texture->width = header.width;
    texture->height = header.height;
    texture->bitsPerPixel = header.bitsPerPixel;
    texture->hasAlpha = header.alphaMask != 0;
    // The serial advances only after a successful load.
    texture->serial = ++gSerial;
    setDefaultCoords(texture);
    texture->glName = name;
    texture->uploaded = name != 0;
    flipCoordsVertical(texture);  // PVR images are stored bottom row first
    return true;
}

bool loadImage(Texture *texture)
{
    MemBuffer *file = ArchiveFS::readFile(texture->name);
    if (!file || file->size == 0) {
        freeMemBuffer(file);
        logError("Messy error while loading : %s", texture->name);
        return false;
    }
    // The stream reads straight from the buffer; it is freed before the buffer so it never
    // outlives its data.
    SDL_RWops *stream = SDL_RWFromMem(file->data, (int)file->size);
    SDL_Surface *surface = stream ? IMG_Load_RW(stream, 0) : nullptr;
    if (stream) SDL_FreeRW(stream);
    freeMemBuffer(file);
    if (!surface) {
        logInfo("Loading failed (%s)", texture->name);
        return false;
    }
    texture->width = (uint32_t)surface->w;
    texture->height = (uint32_t)surface->h;
    texture->bitsPerPixel = surface->format->BitsPerPixel;
    // A colour key counts as alpha so packPixels keeps four channels and the key can become
    // transparent.
    texture->hasAlpha = surface->format->Amask != 0 || (surface->flags & SDL_SRCCOLORKEY) != 0;
    setDefaultCoords(texture);
    texture->glName = 0;
    texture->serial = ++gSerial;
    texture->pendingSurface = surface;
    texture->uploaded = 0;
    // Uploaded at once; the surface lives in the record only for the length of this call.
    uploadPending(texture);
    return true;
}

// A blank RGB GL texture of the record's size (screen copies overwrite it).
void makeBlankGLTexture(Texture *texture)
{
    // Cleared first so a failure below leaves a record that draws as having no GL texture.
    texture->glName = 0;
    texture->uploaded = 0;
    if (!glAvailable()) return;
    // The 1024 x 512 "~framebuffer" needs 1,572,864 zero bytes here.
    size_t bytes = (size_t)texture->width * texture->height * 3;
    uint8_t *zeros = (uint8_t *)calloc(bytes + 1, 1);
    if (!zeros) {
        logError("Out of memory for render texture : %s", texture->name);
        return;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, (GLsizei)texture->width, (GLsizei)texture->height, 0, GL_RGB,
                 GL_UNSIGNED_BYTE, zeros);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    forgetGLState();
    free(zeros);
    texture->glName = name;
    texture->uploaded = 1;
}

void setBlankCoords(Texture *texture)
{
    // A copied screen is stored bottom row first.
    const float u[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // In corner order top-left, bottom-left, bottom-right, top-right: the top of a drawn quad
    // samples v = 1, the last row copied.
    const float v[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    memcpy(texture->u, u, sizeof(u));
    memcpy(texture->v, v, sizeof(v));
}

void deleteGLName(Texture *texture)
{
    // Headless, or with no current context, the name is only forgotten, without glDeleteTextures.
    if (texture->uploaded && texture->glName != 0 && glAvailable()) {
        GLuint name = texture->glName;
        glDeleteTextures(1, &name);
        forgetGLState();
    }
    texture->glName = 0;
    texture->uploaded = 0;
}

}  // namespace

// ---- Pictures made in memory ----

namespace {

// Passed as both the internal and the source format when the extension is present.
const GLenum kBgra = 0x80E1;  // GL_BGRA_EXT (EXT_texture_format_BGRA8888)

bool hasBgraTextures()
{
    // The extension string is read once, on the first call; setTexturePixels checks glAvailable
    // before reaching it, so a context exists then.
    static int known = -1;
    if (known < 0) {
        const char *extensions = (const char *)glGetString(GL_EXTENSIONS);
        known = extensions && strstr(extensions, "GL_EXT_texture_format_BGRA8888") ? 1 : 0;
    }
    return known == 1;
}

// Uploads RGBA bytes as a BGRA texture where the driver takes one: the
// software renderer's framebuffer is BGRA, and opaque 1:1 draws from a
// texture of the same layout take its fast copying path.
void uploadBgra(int width, int height, const uint8_t *rgba)
{
    if (!hasBgraTextures()) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return;
    }
    // A copy with red and blue swapped in each four-byte pixel; the caller's bytes stay untouched.
    std::vector<uint8_t> bgra(rgba, rgba + (size_t)width * height * 4);
    for (size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
    glTexImage2D(GL_TEXTURE_2D, 0, kBgra, width, height, 0, kBgra, GL_UNSIGNED_BYTE, bgra.data());
}

}  // namespace

bool setTexturePixels(Texture *texture, int width, int height, const uint8_t *rgba)
{
    if (!texture || !rgba || width <= 0 || height <= 0 || !glAvailable()) return false;
    // An already uploaded texture is refilled under its existing GL name instead of getting a new
    // one.
    GLuint name = texture->uploaded ? texture->glName : 0;
    if (name == 0) glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    uploadBgra(width, height, rgba);
    // Nearest filtering keeps 1:1 draws of these pictures pixel-exact.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    setClampToEdge(name);
    forgetGLState();
    texture->glName = name;
    texture->uploaded = 1;
    texture->width = (uint32_t)width;
    texture->height = (uint32_t)height;
    texture->bitsPerPixel = 32;
    texture->hasAlpha = 1;
    return true;
}

void releaseTexturePixels(Texture *texture)
{
    if (texture) deleteGLName(texture);
}

// ---- Registered textures ----

Texture *getTexture(const char *name)
{
    // Returns the registered record when the name is known; otherwise it loads and registers one.
    if (!name || !name[0]) return nullptr;
    if (Texture *found = (Texture *)textureTable().find(name)) return found;
    if (strlen(name) >= sizeof(((Texture *)nullptr)->name)) {
        logError("Texture name too long : %s", name);
        return nullptr;
    }
    Texture *texture = (Texture *)calloc(1, sizeof(Texture));
    if (!texture) return nullptr;
    strcpy(texture->name, name);
    // A failed load registers nothing, so a later call with the same name tries the file again.
    if (!loadTexture(texture)) {
        free(texture);
        return nullptr;
    }
    // A table that cannot grow still hands out the texture, unregistered.
    textureTable().insert(name, texture);
    return texture;
}

bool loadTexture(Texture *texture)
{
    if (!texture) return false;
    // A missing file leaves the record untouched, old GL texture included.
    if (!ArchiveFS::exists(texture->name)) {
        logError("Texture file not found : %s", texture->name);
        return false;
    }
    // A record loaded by name is a whole image, not a sub-texture.
    texture->parent = nullptr;
    deleteGLName(texture);  // a direct reload must not leak the old GL texture
    // Any name containing ".pvr" anywhere takes the PVR path; every other name goes through
    // SDL_image.
    if (strstr(texture->name, ".pvr")) return loadPvr(texture);
    return loadImage(texture);
}

Texture *createRenderTexture(const char *name, int width, int height)
{
    // A name of 128 bytes or more, a null name or a size of zero or less is refused before
    // anything is allocated.
    if (!name || width <= 0 || height <= 0 || strlen(name) >= sizeof(((Texture *)nullptr)->name)) {
        logError("Bad render texture request : %s", name ? name : "(null)");
        return nullptr;
    }
    Texture *texture = (Texture *)calloc(1, sizeof(Texture));
    if (!texture) return nullptr;
    strcpy(texture->name, name);
    texture->width = (uint32_t)width;
    texture->height = (uint32_t)height;
    texture->bitsPerPixel = 24;
    texture->serial = ++gSerial;
    setBlankCoords(texture);
    makeBlankGLTexture(texture);
    // Registered and remembered for reload only when the name is non-empty, not yet taken, the
    // table accepts it and the list has room; otherwise the record is still returned,
    // unregistered.
    if (name[0] && !textureTable().find(name) && textureTable().insert(name, texture) &&
        gRenderTextureCount < kMaxRenderTextures)
        gRenderTextures[gRenderTextureCount++] = texture;
    return texture;
}

void deleteAllGLTextures()
{
    // Only registered textures are visited; clones and grid cells keep the names they copied.
    NamedTable &table = textureTable();
    for (uint32_t i = 0; i < table.count(); ++i) deleteGLName((Texture *)table.valueAt(i));
}

void reloadAllTextures()
{
    deleteAllGLTextures();
    NamedTable &table = textureTable();
    bool ok = true;
    // Reloading stops at the first failure; textures after it keep glName 0 from the delete pass
    // above.
    for (uint32_t i = 0; i < table.count() && ok; ++i) {
        Texture *texture = (Texture *)table.valueAt(i);
        if (isRenderTexture(texture)) {
            // Blank targets have no file: they are made anew.
            setBlankCoords(texture);
            texture->serial = ++gSerial;
            makeBlankGLTexture(texture);
        } else {
            ok = loadTexture(texture);
        }
    }
    if (!ok) logError("Texture reloading failed!");
    logInfo("Total textures : %d", (int)table.count());
}

int textureCount() { return (int)textureTable().count(); }

// ---- Copies and sub-textures ----

Texture *cloneTexture(const Texture *texture)
{
    if (!texture) return nullptr;
    // A shallow copy: the clone shares the original's GL name and parent.
    Texture *copy = (Texture *)malloc(sizeof(Texture));
    if (!copy) return nullptr;
    memcpy(copy, texture, sizeof(Texture));
    copy->pendingSurface = nullptr;  // the surface belongs to the original
    return copy;
}

// Frees the record only; no GL texture is deleted.
void freeTexture(Texture *texture) { free(texture); }

Texture *splitGrid(const Texture *texture, int columns, int rows, int cellWidth, int cellHeight)
{
    if (!texture || columns <= 0 || rows <= 0 || cellWidth <= 0 || cellHeight <= 0) return nullptr;
    // n and m count the whole cells that fit across and down: 256 x 128 with 64 x 64 cells gives n
    // = 4 and m = 2.
    uint32_t n = texture->width / (uint32_t)cellWidth;
    uint32_t m = texture->height / (uint32_t)cellHeight;
    if (n == 0 || m == 0) {
        logError("Grid cells larger than the texture : %s", texture->name);
        return nullptr;
    }
    // Allocated with new[], so it is released only through freeTextureArray.
    Texture *cells = new (std::nothrow) Texture[(size_t)rows * columns];
    if (!cells) return nullptr;
    // Cells of a sub-texture point to its parent, so they draw with the same GL texture.
    Texture *parent = texture->parent ? texture->parent : const_cast<Texture *>(texture);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            Texture *cell = &cells[r * columns + c];
            memcpy(cell, texture, sizeof(Texture));
            cell->pendingSurface = nullptr;
            cell->parent = parent;
            cell->width = (uint32_t)cellWidth;
            cell->height = (uint32_t)cellHeight;
            // Fractions of the full 0..1 range, not of the source's current region: cell r = 1, c
            // = 2 of the 4 x 2 grid gets u 0.5..0.75 and v 0.5..1.
            float left = (float)c / n, right = (float)(c + 1) / n;
            float top = (float)r / m, bottom = (float)(r + 1) / m;
            cell->u[CornerTopLeft] = cell->u[CornerBottomLeft] = left;
            cell->u[CornerBottomRight] = cell->u[CornerTopRight] = right;
            cell->v[CornerTopLeft] = cell->v[CornerTopRight] = top;
            cell->v[CornerBottomLeft] = cell->v[CornerBottomRight] = bottom;
        }
    }
    return cells;
}

void freeTextureArray(Texture *cells) { delete[] cells; }

// ---- Coordinate editing ----

void setDefaultCoords(Texture *texture)
{
    const float u[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // Top corners at v = 0, the image's first row.
    const float v[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    memcpy(texture->u, u, sizeof(u));
    memcpy(texture->v, v, sizeof(v));
}

void cropCoords(Texture *texture, float left, float top, float right, float bottom)
{
    // The crop is a fraction of the current span: u 0..1 with left and right 0.25 becomes
    // 0.25..0.75.
    float du = texture->u[CornerTopRight] - texture->u[CornerTopLeft];
    // dv is negative on a flipped image, so top still means the visual top.
    float dv = texture->v[CornerBottomLeft] - texture->v[CornerTopLeft];
    texture->u[CornerTopLeft] += left * du;
    texture->u[CornerBottomLeft] += left * du;
    texture->u[CornerBottomRight] -= right * du;
    texture->u[CornerTopRight] -= right * du;
    texture->v[CornerTopLeft] += top * dv;
    texture->v[CornerTopRight] += top * dv;
    texture->v[CornerBottomLeft] -= bottom * dv;
    texture->v[CornerBottomRight] -= bottom * dv;
}

void setCoordsRegion(Texture *texture, float x0, float y0, float x1, float y1)
{
    float du = texture->u[CornerTopRight] - texture->u[CornerTopLeft];
    // On a PVR image with v 1 at the top, dv is -1, and y0 0.25 with y1 0.5 gives v 0.75 at the
    // top and 0.5 at the bottom.
    float dv = texture->v[CornerBottomLeft] - texture->v[CornerTopLeft];
    // Measured from the top-left corner, so a flipped image (PVR files are
    // stored bottom row first: v runs from 1 down to 0) keeps its regions
    // inside 0..1 and edge clamping does not flatten them.
    float u0 = texture->u[CornerTopLeft], v0 = texture->v[CornerTopLeft];
    texture->u[CornerTopLeft] = texture->u[CornerBottomLeft] = u0 + x0 * du;
    texture->u[CornerBottomRight] = texture->u[CornerTopRight] = u0 + x1 * du;
    texture->v[CornerTopLeft] = texture->v[CornerTopRight] = v0 + y0 * dv;
    texture->v[CornerBottomLeft] = texture->v[CornerBottomRight] = v0 + y1 * dv;
}

namespace {
void swapCorners(Texture *texture, int a, int b)
{
    float u = texture->u[a], v = texture->v[a];
    texture->u[a] = texture->u[b];
    texture->v[a] = texture->v[b];
    texture->u[b] = u;
    texture->v[b] = v;
}
}  // namespace

void rotateCoords(Texture *texture)
{
    // top-left <- bottom-left <- bottom-right <- top-right <- top-left
    float u0 = texture->u[CornerTopLeft], v0 = texture->v[CornerTopLeft];
    // Each corner takes the next corner's coordinates; top-right takes the old top-left, turning
    // the image a quarter turn.
    for (int k = 0; k < 3; ++k) {
        texture->u[k] = texture->u[k + 1];
        texture->v[k] = texture->v[k + 1];
    }
    texture->u[CornerTopRight] = u0;
    texture->v[CornerTopRight] = v0;
}

void flipCoordsVertical(Texture *texture)
{
    // Swapping each top corner with the bottom corner beneath it turns the image upside down.
    swapCorners(texture, CornerTopLeft, CornerBottomLeft);
    swapCorners(texture, CornerBottomRight, CornerTopRight);
}

void flipCoordsHorizontal(Texture *texture)
{
    swapCorners(texture, CornerTopLeft, CornerTopRight);
    swapCorners(texture, CornerBottomLeft, CornerBottomRight);
}
