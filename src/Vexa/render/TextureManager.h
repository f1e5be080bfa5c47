// Textures by file name: PVR files through the PVR loader, PNG (and anything
// else SDL_image reads) through SDL_image, bytes from the archive file system.
// Also sub-textures, blank render textures and coordinate editing.
//
// Without a GL context (or with the renderer headless) files are still decoded
// and registered with their size, but no GL texture is made (glName 0).
#pragma once

#include "render/Texture.h"

// ---- Registered textures ----
Texture *getTexture(const char *name);  // loads once, then returns the same record; null on failure
bool loadTexture(Texture *texture);     // (re)loads the file named in the record
Texture *createRenderTexture(const char *name, int width, int height);  // blank RGB target for screen copies
void reloadAllTextures();    // new GL textures for every registered one, records kept in place
void deleteAllGLTextures();  // glDeleteTextures for every registered, uploaded texture
int textureCount();          // number of registered textures

// ---- Pictures made in memory (owned by the caller, not registered) ----
// Gives the record a GL texture of width x height RGBA bytes (first row at
// v = 0), sampled with GL_NEAREST and clamped at the edges; an existing one
// is refilled. False without GL. Sets the size; coordinates are left alone.
bool setTexturePixels(Texture *texture, int width, int height, const uint8_t *rgba);
void releaseTexturePixels(Texture *texture);  // deletes the GL texture, if any

// ---- Copies and sub-textures (owned by the caller) ----
Texture *cloneTexture(const Texture *texture);  // byte copy, not registered; free with freeTexture
void freeTexture(Texture *texture);
// rows x columns cells, row by row; free with freeTextureArray. Null on bad arguments.
Texture *splitGrid(const Texture *texture, int columns, int rows, int cellWidth, int cellHeight);
void freeTextureArray(Texture *cells);

// ---- Coordinate editing on one record ----
void setDefaultCoords(Texture *texture);  // the whole image upright
void cropCoords(Texture *texture, float left, float top, float right, float bottom);
void setCoordsRegion(Texture *texture, float x0, float y0, float x1, float y1);
void rotateCoords(Texture *texture);  // a quarter turn clockwise
void flipCoordsVertical(Texture *texture);
void flipCoordsHorizontal(Texture *texture);
