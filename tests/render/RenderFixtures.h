// Small fixtures for the drawing tests: log capture, hand-made texture
// records and image files written into the scratch folder.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "TestUtil.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "util/Log.h"

// A texture record as the manager would make it, whole image upright.
inline Texture makeTexture(uint32_t width, uint32_t height, uint32_t glName = 0)
{
    Texture t = {};
    t.width = width;
    t.height = height;
    t.glName = glName;
    setDefaultCoords(&t);
    return t;
}

// Begins an empty frame with blend mode Alpha as the last requested mode.
inline void freshFrame()
{
    setCurrentViewport(nullptr);
    beginFrame();
    setBlendMode(Alpha);
    endFrame();
    beginFrame();
}

// Writes an 8-bit image with libpng's simplified writer. `format` is one of
// PNG_FORMAT_RGB, PNG_FORMAT_RGBA, or PNG_FORMAT_RGBA_COLORMAP (then
// `pixels` are palette indices and `colormap` holds RGBA entries).
inline bool writeTestPng(const std::string &path, uint32_t width, uint32_t height, uint32_t format,
                         const std::vector<uint8_t> &pixels, const std::vector<uint8_t> &colormap = {})
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    if (format & PNG_FORMAT_FLAG_COLORMAP) image.colormap_entries = (png_uint_32)(colormap.size() / 4);
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0,
                                   colormap.empty() ? nullptr : colormap.data()) != 0;
}

// A width x height RGBA image of one colour.
inline std::vector<uint8_t> solidRgba(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::vector<uint8_t> pixels((size_t)width * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = a;
    }
    return pixels;
}
