// A plain byte buffer with a read/write position: every binary file of the
// program (levels, map blocks, uploads) is built and parsed through one.
// Integers are 32-bit little-endian; strings carry their terminating NUL and
// are bounded by a maximum byte count. Every operation on a null stream
// returns false (or 0) without touching anything.
#pragma once

#include <cstddef>
#include <cstdint>

struct ByteStream {
    uint8_t *data;      // owned bytes; null only for a zero-capacity stream
    uint32_t size;      // number of valid bytes
    uint32_t capacity;  // bytes writes may fill; 0 for a stream loaded from a file (read-only)
    uint32_t position;  // next byte to read or write
};

// Largest file loadStream accepts; anything bigger is refused rather than
// allocated (no file of the program comes near it).
const uint32_t kMaxStreamFile = 64u * 1024u * 1024u;

// Empty stream with a buffer of that capacity (never grows); null when the
// buffer cannot be allocated.
ByteStream *createStream(uint32_t capacity);
// Stream over a copy of existing bytes: size and capacity = size, position 0.
ByteStream *wrapStream(const void *data, uint32_t size);
// Whole file of the real file system (not the archives); capacity 0. Null
// when the file cannot be opened or fully read.
ByteStream *loadStream(const char *path);
// Writes bytes 0 .. size-1 atomically; false for an empty stream or a failed write.
bool saveStream(const ByteStream *stream, const char *path);
void freeStream(ByteStream *stream);

bool writeU8(ByteStream *stream, uint8_t value);
bool writeU32(ByteStream *stream, uint32_t value);
bool readU8(ByteStream *stream, uint8_t *value);
bool readU32(ByteStream *stream, uint32_t *value);
// Signed conveniences over the same 32-bit words.
bool writeI32(ByteStream *stream, int32_t value);
bool readI32(ByteStream *stream, int32_t *value);

// Writes text with its NUL, at most maxBytes bytes (a text of maxBytes
// characters or more goes out without NUL); false at the first byte that
// does not fit. maxBytes 0 writes nothing and succeeds.
bool writeString(ByteStream *stream, const char *text, uint32_t maxBytes);
// Reads into buffer until a NUL was read or maxBytes bytes were read; false
// when the data ends first. The buffer must hold maxBytes + 1 bytes: it is
// always NUL-terminated, even when the stored text had no NUL.
bool readString(ByteStream *stream, char *buffer, uint32_t maxBytes);

// position = min(offset, size); returns the new position (0 for null).
uint32_t seek(ByteStream *stream, uint32_t offset);
// Bytes left between position and size.
uint32_t bytesLeft(const ByteStream *stream);

// Rolling checksum of the level files (seed 47 there): for each byte b,
// h = (((2h + 1) ^ (b << 8)) * 2) + h / 2^29, with 32-bit wrap-around.
int32_t levelChecksum(int32_t seed, const uint8_t *bytes, uint32_t count);
