/*
 * Keeps, for each of four value kinds, a list of watched addresses with one ring buffer per
 * address, and copies between them. record() writes every address into the slot at cursor and
 * advances; stepBack() moves the cursor back and writes that slot into the addresses;
 * stepForward() writes the slot and advances. backSteps and forwardSteps bound how far each
 * direction may go, and any record drops the forward side. Buffers are allocated lazily by
 * makeBuffers whenever buffersMissing is set.
 */
#include "play/BlackBox.h"

#include <cstring>

#include "util/Log.h"

BlackBox::BlackBox(int capacity_)
    : capacity(capacity_ > 1 ? capacity_ : 2), cursor(0), framesStored(0), backSteps(0), forwardSteps(0),
      buffersMissing(false)
{
    static const char *const overflow[4] = {"Black-box INT overflow", "Black-box FLOAT overflow",
                                            "Black-box V2D overflow", "Black-box V3D overflow"};
    // Words per value in kind order: int and float 1, vec2 2, vec3 3, matching kinds[0..3] used by
    // the add functions.
    static const int widths[4] = {1, 1, 2, 3};
    for (int k = 0; k < 4; ++k) {
        // Zeroes the count, addresses and buffer pointers; the destructor's delete[] of a null
        // pointer does nothing.
        std::memset(&kinds[k], 0, sizeof kinds[k]);
        kinds[k].width = widths[k];
        kinds[k].overflowText = overflow[k];
    }
}

BlackBox::~BlackBox()
{
    for (Channels &c : kinds)
        for (float *buffer : c.buffer) delete[] buffer;
}

void BlackBox::addChannel(Channels &channels, void *address)
{
    if (channels.count >= kBlackBoxChannels) {
        logError("%s", channels.overflowText);
        return;
    }
    int slot = channels.count++;
    channels.address[slot] = address;
    // A slot whose buffer survived clearChannels reuses it as it is; its old values stay until
    // overwritten.
    if (!channels.buffer[slot]) buffersMissing = true;
}

// Buffers are made when first written or read, so a recorder that is given
// channels but never records (a run check that needs no rewind) costs no
// memory.
void BlackBox::makeBuffers()
{
    for (Channels &c : kinds)
        for (int i = 0; i < c.count; ++i)
            if (!c.buffer[i]) c.buffer[i] = new float[(size_t)capacity * c.width]();
    buffersMissing = false;
}

void BlackBox::addIntChannel(int *value) { addChannel(kinds[0], value); }
void BlackBox::addFloatChannel(float *value) { addChannel(kinds[1], value); }
void BlackBox::addVec2Channel(float *value) { addChannel(kinds[2], value); }
void BlackBox::addVec3Channel(float *value) { addChannel(kinds[3], value); }

void BlackBox::clearChannels()
{
    // Only the counts drop; addresses and buffers are kept for the next registrations.
    for (Channels &c : kinds) c.count = 0;
}

void BlackBox::resetCursor()
{
    cursor = 0;
    framesStored = 0;
    backSteps = 0;
    forwardSteps = 0;
}

int BlackBox::channelCount(int kind) const { return kind >= 0 && kind < 4 ? kinds[kind].count : 0; }

namespace {

// Values are copied as raw 32-bit words, so ints and floats share one path;
// a width known at compile time lets the copy be a few moves instead of a
// library call per channel.
template <int Width> void storeWords(void *const *address, float *const *buffer, int count, int cursor)
{
    for (int i = 0; i < count; ++i) std::memcpy(buffer[i] + (size_t)cursor * Width, address[i], sizeof(float) * Width);
}

template <int Width> void restoreWords(void *const *address, float *const *buffer, int count, int cursor)
{
    for (int i = 0; i < count; ++i) std::memcpy(address[i], buffer[i] + (size_t)cursor * Width, sizeof(float) * Width);
}

}  // namespace

void BlackBox::store(Channels &c)
{
    if (c.width == 1)
        storeWords<1>(c.address, c.buffer, c.count, cursor);
    else if (c.width == 2)
        storeWords<2>(c.address, c.buffer, c.count, cursor);
    else
        storeWords<3>(c.address, c.buffer, c.count, cursor);
}

void BlackBox::restore(Channels &c)
{
    if (c.width == 1)
        restoreWords<1>(c.address, c.buffer, c.count, cursor);
    else if (c.width == 2)
        restoreWords<2>(c.address, c.buffer, c.count, cursor);
    else
        restoreWords<3>(c.address, c.buffer, c.count, cursor);
}

void BlackBox::record()
{
    if (buffersMissing) makeBuffers();
    for (Channels &c : kinds) store(c);
    if (framesStored == 0) {
        framesStored = 1;  // the first record keeps the cursor where it is
    } else {
        cursor = (cursor + 1) % capacity;
        if (framesStored < capacity) ++framesStored;
    }
    // backSteps stops at capacity - 1, and canStepBack needs more than 1, so at most capacity - 2
    // steps back are offered: capacity 10 after 20 records gives backSteps 9 and 8 steps.
    backSteps = backSteps + 1 < capacity - 1 ? backSteps + 1 : capacity - 1;
    // Recording discards every forward frame.
    forwardSteps = 0;
}

void BlackBox::stepBack()
{
    if (!canStepBack()) return;
    if (buffersMissing) makeBuffers();
    // Wraps below zero: cursor 0 with capacity 10 becomes 9.
    cursor = cursor - 1 < 0 ? cursor - 1 + capacity : cursor - 1;
    for (Channels &c : kinds) restore(c);
    ++forwardSteps;
    --backSteps;
}

void BlackBox::stepForward()
{
    if (!canStepForward()) return;
    if (buffersMissing) makeBuffers();
    // The mirror of stepBack: restore at the cursor first, then advance.
    for (Channels &c : kinds) restore(c);
    cursor = (cursor + 1) % capacity;
    ++backSteps;
    --forwardSteps;
}
