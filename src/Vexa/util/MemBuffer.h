// MemBuffer: a whole file (or any byte block) held in memory with a read
// position. Every loader reads its input from one of these. All sizes are
// 32-bit; reads never go past `size`.
#pragma once

#include <cstdint>

struct MemBuffer {
    uint8_t *data;      // `capacity` bytes, owned; may be null when capacity is 0
    uint32_t size;      // bytes of valid data
    uint32_t capacity;  // bytes allocated
    uint32_t pos;       // read position, 0..size
};

// A buffer of `size` zeroed bytes (size = capacity = `size`, pos 0), or null
// when memory runs out. Release it with freeMemBuffer.
MemBuffer *newMemBuffer(uint32_t size);
// A buffer holding a copy of `size` bytes from `bytes`.
MemBuffer *memBufferFromBytes(const void *bytes, uint32_t size);
void freeMemBuffer(MemBuffer *buffer);  // null is ignored

// Bytes left to read.
uint32_t memRemaining(const MemBuffer *buffer);
// One byte; false at the end.
bool memReadByte(MemBuffer *buffer, uint8_t *out);
// Copies up to `count` bytes; returns how many were copied.
uint32_t memRead(MemBuffer *buffer, void *out, uint32_t count);

// Reads one line into `out` (which must hold `maxLength` + 1 bytes) and
// terminates it. The line stops at NUL, LF or CR, or after `maxLength` bytes
// (the rest of an over-long line is what the next call returns); then any run
// of CR and LF is skipped. A NUL that ended the line is consumed.
// Returns the line's length, or -1 when nothing was left to read (or
// `maxLength` is 0).
int memReadLine(MemBuffer *buffer, char *out, uint32_t maxLength);
