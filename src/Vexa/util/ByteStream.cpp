/*
 * Allocates, fills and reads byte buffers of fixed capacity. Writes are checked against capacity
 * and raise size when they pass the old end. Reads are checked against size, so a stream loaded
 * from a file (capacity 0) can be read but not written. Integers go through the little-endian
 * helpers, and strings are stored with their NUL within a byte limit.
 */
#include "util/ByteStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/FileUtil.h"
#include "util/LittleEndian.h"
#include "util/Log.h"

static ByteStream *newStream(uint32_t bytes)
{
    // calloc zeroes size, capacity and position. For zero bytes, data stays null and no buffer is
    // allocated.
    ByteStream *stream = (ByteStream *)calloc(1, sizeof(ByteStream));
    if (!stream) return nullptr;
    if (bytes > 0) {
        stream->data = (uint8_t *)malloc(bytes);
        if (!stream->data) {
            free(stream);
            return nullptr;
        }
    }
    return stream;
}

ByteStream *createStream(uint32_t capacity)
{
    ByteStream *stream = newStream(capacity);
    if (!stream) {
        logError("Cannot allocate a byte stream of %u bytes", capacity);
        return nullptr;
    }
    stream->capacity = capacity;
    return stream;
}

ByteStream *wrapStream(const void *data, uint32_t size)
{
    // Null data is allowed only together with size 0.
    if (!data && size > 0) return nullptr;
    ByteStream *stream = newStream(size);
    if (!stream) return nullptr;
    if (size > 0) memcpy(stream->data, data, size);
    stream->size = size;
    stream->capacity = size;
    return stream;
}

ByteStream *loadStream(const char *path)
{
    if (!path) return nullptr;
    FILE *file = fopen(path, "rb");
    if (!file) return nullptr;
    long length = -1;
    if (fseek(file, 0, SEEK_END) == 0) length = ftell(file);
    // An unknown length or a file over kMaxStreamFile is refused before any memory is allocated.
    if (length < 0 || (unsigned long)length > kMaxStreamFile || fseek(file, 0, SEEK_SET) != 0) {
        fclose(file);
        return nullptr;
    }
    ByteStream *stream = newStream((uint32_t)length);
    if (!stream) {
        fclose(file);
        return nullptr;
    }
    // A zero-length file skips fread, and got stays 0.
    size_t got = length > 0 ? fread(stream->data, 1, (size_t)length, file) : 0;
    fclose(file);
    if (got != (size_t)length) {
        printf("Insufficient read : %zu < %ld\n", got, length);
        freeStream(stream);
        return nullptr;
    }
    // Capacity stays 0 from calloc, so writes to a loaded stream always fail.
    stream->size = (uint32_t)length;
    return stream;
}

bool saveStream(const ByteStream *stream, const char *path)
{
    if (!stream || !path || stream->size == 0) return false;
    return writeFileAtomic(path, stream->data, stream->size);
}

void freeStream(ByteStream *stream)
{
    if (!stream) return;
    free(stream->data);
    free(stream);
}

// Room for `width` more bytes of writing / reading at the position.
static bool canWrite(const ByteStream *stream, uint32_t width)
{
    // position <= capacity is checked first so the subtraction cannot wrap. With capacity 8 and
    // position 6, width 2 fits but width 4 is refused.
    return stream && stream->position <= stream->capacity && stream->capacity - stream->position >= width;
}

static bool canRead(const ByteStream *stream, uint32_t width)
{
    return stream && stream->position <= stream->size && stream->size - stream->position >= width;
}

static void advanceWrite(ByteStream *stream, uint32_t width)
{
    stream->position += width;
    // Size grows only when a write passes the old end. Overwriting earlier bytes after a seek
    // keeps the size unchanged.
    if (stream->position > stream->size) stream->size = stream->position;
}

bool writeU8(ByteStream *stream, uint8_t value)
{
    if (!canWrite(stream, 1)) return false;
    stream->data[stream->position] = value;
    advanceWrite(stream, 1);
    return true;
}

bool writeU32(ByteStream *stream, uint32_t value)
{
    if (!canWrite(stream, 4)) return false;
    writeLe32(stream->data + stream->position, value);
    advanceWrite(stream, 4);
    return true;
}

bool readU8(ByteStream *stream, uint8_t *value)
{
    if (!canRead(stream, 1)) return false;
    *value = stream->data[stream->position++];
    return true;
}

bool readU32(ByteStream *stream, uint32_t *value)
{
    if (!canRead(stream, 4)) return false;
    *value = readLe32(stream->data + stream->position);
    stream->position += 4;
    return true;
}

// The bits are stored unchanged, so -1 is written as FF FF FF FF and readI32 turns it back into
// -1.
bool writeI32(ByteStream *stream, int32_t value) { return writeU32(stream, (uint32_t)value); }

bool readI32(ByteStream *stream, int32_t *value)
{
    uint32_t raw;
    if (!readU32(stream, &raw)) return false;
    *value = (int32_t)raw;
    return true;
}

bool writeString(ByteStream *stream, const char *text, uint32_t maxBytes)
{
    if (!stream) return false;
    if (!text) text = "";
    // Writing stops after the NUL or after maxBytes bytes. With "abc", maxBytes 10 writes 4 bytes,
    // while maxBytes 2 writes 'a' and 'b' with no NUL.
    for (uint32_t i = 0; i < maxBytes; ++i) {
        if (!writeU8(stream, (uint8_t)text[i])) return false;
        if (text[i] == '\0') break;
    }
    return true;
}

bool readString(ByteStream *stream, char *buffer, uint32_t maxBytes)
{
    if (!stream || !buffer) return false;
    uint32_t count = 0;
    buffer[0] = '\0';
    while (count < maxBytes) {
        uint8_t byte;
        if (!readU8(stream, &byte)) {
            // When the data runs out, the bytes read so far stay in the buffer, terminated, and
            // the call returns false.
            buffer[count] = '\0';
            return false;
        }
        buffer[count++] = (char)byte;
        if (byte == 0) return true;
    }
    // After maxBytes bytes with no NUL, the terminator lands at buffer[maxBytes], which is why the
    // buffer needs maxBytes + 1 bytes.
    buffer[count] = '\0';
    return true;
}

uint32_t seek(ByteStream *stream, uint32_t offset)
{
    if (!stream) return 0;
    // The position is clamped to size, not to capacity, so a seek cannot move past the written
    // data.
    stream->position = offset < stream->size ? offset : stream->size;
    return stream->position;
}

uint32_t bytesLeft(const ByteStream *stream)
{
    // A position past size gives 0 instead of a wrapped-around count.
    if (!stream || stream->position >= stream->size) return 0;
    return stream->size - stream->position;
}

int32_t levelChecksum(int32_t seed, const uint8_t *bytes, uint32_t count)
{
    uint32_t h = (uint32_t)seed;
    for (uint32_t i = 0; i < count; ++i) {
        // q takes the top three bits as a signed value. For example, h = 0x80000000 gives -2^31 /
        // 2^29 = -4.
        int32_t q = (int32_t)h / (1 << 29);  // rounded toward zero: -4 .. 3
        uint32_t mixed = (2u * h + 1u) ^ ((uint32_t)bytes[i] * 256u);
        // Worked example: seed 47 and byte 0 give q = 0 and mixed = 95, so h = 190. A following
        // byte 1 gives mixed = 381 ^ 256 = 125, so h = 250.
        h = mixed * 2u + (uint32_t)q;
    }
    return (int32_t)h;
}
