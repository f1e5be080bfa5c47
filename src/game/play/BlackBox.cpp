#include "play/BlackBox.h"

#include <cstring>

#include "util/Log.h"

BlackBox::BlackBox(int capacity_)
    : capacity(capacity_ > 1 ? capacity_ : 2), cursor(0), framesStored(0), backSteps(0), forwardSteps(0)
{
    static const char *const overflow[4] = {"Black-box INT overflow", "Black-box FLOAT overflow",
                                            "Black-box V2D overflow", "Black-box V3D overflow"};
    static const int widths[4] = {1, 1, 2, 3};
    for (int k = 0; k < 4; ++k) {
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
    if (!channels.buffer[slot]) channels.buffer[slot] = new float[(size_t)capacity * channels.width]();
}

void BlackBox::addIntChannel(int *value) { addChannel(kinds[0], value); }
void BlackBox::addFloatChannel(float *value) { addChannel(kinds[1], value); }
void BlackBox::addVec2Channel(float *value) { addChannel(kinds[2], value); }
void BlackBox::addVec3Channel(float *value) { addChannel(kinds[3], value); }

void BlackBox::clearChannels()
{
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

// Values are copied as raw 32-bit words, so ints and floats share one path.
void BlackBox::store(Channels &c)
{
    const size_t bytes = sizeof(float) * c.width;
    for (int i = 0; i < c.count; ++i) std::memcpy(c.buffer[i] + (size_t)cursor * c.width, c.address[i], bytes);
}

void BlackBox::restore(Channels &c)
{
    const size_t bytes = sizeof(float) * c.width;
    for (int i = 0; i < c.count; ++i) std::memcpy(c.address[i], c.buffer[i] + (size_t)cursor * c.width, bytes);
}

void BlackBox::record()
{
    for (Channels &c : kinds) store(c);
    if (framesStored == 0) {
        framesStored = 1;  // the first record keeps the cursor where it is
    } else {
        cursor = (cursor + 1) % capacity;
        if (framesStored < capacity) ++framesStored;
    }
    backSteps = backSteps + 1 < capacity - 1 ? backSteps + 1 : capacity - 1;
    forwardSteps = 0;
}

void BlackBox::stepBack()
{
    if (!canStepBack()) return;
    cursor = cursor - 1 < 0 ? cursor - 1 + capacity : cursor - 1;
    for (Channels &c : kinds) restore(c);
    ++forwardSteps;
    --backSteps;
}

void BlackBox::stepForward()
{
    if (!canStepForward()) return;
    for (Channels &c : kinds) restore(c);
    cursor = (cursor + 1) % capacity;
    ++backSteps;
    --forwardSteps;
}
