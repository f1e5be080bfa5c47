// Writing 8-bit RGBA images as PNG files (libpng).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Encodes width x height RGBA bytes (first row on top) into a PNG in memory.
bool encodePng(const uint8_t *rgba, uint32_t width, uint32_t height, std::vector<uint8_t> *out);

// encodePng, then writeFileAtomic to `path`. False (and logs) on failure.
bool writePng(const char *path, const uint8_t *rgba, uint32_t width, uint32_t height);
