/*
 * Creates, frees and reads MemBuffer byte blocks whose read position only moves forward and never
 * passes size. Every read is bounded by memRemaining, so reads at or after the end give nothing,
 * and memReadLine splits lines on top of the same position.
 */
#include "util/MemBuffer.h"

#include <cstdlib>
#include <cstring>

MemBuffer *newMemBuffer(uint32_t size)
{
    MemBuffer *buffer = (MemBuffer *)calloc(1, sizeof(MemBuffer));
    if (!buffer) return nullptr;
    // A zero size leaves data null from calloc, which the readers never touch because memRemaining
    // is then 0.
    if (size) {
        buffer->data = (uint8_t *)calloc(size, 1);
        if (!buffer->data) {
            free(buffer);
            return nullptr;
        }
    }
    buffer->size = size;
    buffer->capacity = size;
    return buffer;
}

MemBuffer *memBufferFromBytes(const void *bytes, uint32_t size)
{
    MemBuffer *buffer = newMemBuffer(size);
    if (buffer && size) memcpy(buffer->data, bytes, size);
    return buffer;
}

void freeMemBuffer(MemBuffer *buffer)
{
    if (!buffer) return;
    free(buffer->data);
    free(buffer);
}

uint32_t memRemaining(const MemBuffer *buffer) { return buffer->pos < buffer->size ? buffer->size - buffer->pos : 0; }

bool memReadByte(MemBuffer *buffer, uint8_t *out)
{
    if (memRemaining(buffer) == 0) return false;
    *out = buffer->data[buffer->pos++];
    return true;
}

uint32_t memRead(MemBuffer *buffer, void *out, uint32_t count)
{
    uint32_t n = memRemaining(buffer);
    if (count < n) n = count;
    if (n) memcpy(out, buffer->data + buffer->pos, n);
    buffer->pos += n;
    return n;
}

int memReadLine(MemBuffer *buffer, char *out, uint32_t maxLength)
{
    // A zero maximum could never make progress, so it reads nothing.
    if (memRemaining(buffer) == 0 || maxLength == 0) {
        out[0] = '\0';
        return -1;
    }
    uint32_t length = 0;
    while (length < maxLength && buffer->pos < buffer->size) {
        uint8_t c = buffer->data[buffer->pos];
        if (c == '\n' || c == '\r') break;
        buffer->pos++;
        if (c == '\0') break;
        out[length++] = (char)c;
    }
    out[length] = '\0';
    // Example: "ab\r\ncd" with maxLength 10 returns 2 and leaves pos on 'c'; with maxLength 1 it
    // returns 1 and pos stays on 'b', since this loop only skips CR and LF.
    while (buffer->pos < buffer->size && (buffer->data[buffer->pos] == '\n' || buffer->data[buffer->pos] == '\r'))
        buffer->pos++;
    return (int)length;
}
