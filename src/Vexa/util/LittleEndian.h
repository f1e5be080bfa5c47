// Little-endian numbers in byte buffers, as the archives and the byte
// stream store them. The caller checks that the bytes are there.
#pragma once

#include <cstdint>

inline uint32_t readLe32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

inline uint64_t readLe64(const uint8_t *p) { return (uint64_t)readLe32(p) | (uint64_t)readLe32(p + 4) << 32; }

inline void writeLe32(uint8_t *p, uint32_t value)
{
    p[0] = (uint8_t)value;
    p[1] = (uint8_t)(value >> 8);
    p[2] = (uint8_t)(value >> 16);
    p[3] = (uint8_t)(value >> 24);
}
