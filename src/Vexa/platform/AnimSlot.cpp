// Animation slots: allocation from fixed pools and the per-step advance.
#include "platform/AnimSlot.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

#include "util/Log.h"

void resetPool(AnimPool &pool)
{
    // Zeroing sets every state to kSlotFree, which is 0, and clears all targets.
    memset(pool.slots, 0, sizeof(pool.slots));
    pool.cursor = 0;
}

AnimSlot *allocSlot(AnimPool &pool)
{
    // A negative cursor skips the search entirely and goes straight to the overload error.
    if (pool.cursor >= 0) {
        for (int probe = 0; probe < kAnimPoolSize; ++probe) {
            // The search wraps around the pool: from cursor 126 it probes 126, 127, 0, 1 and so
            // on.
            int index = (pool.cursor + probe) % kAnimPoolSize;
            AnimSlot &slot = pool.slots[index];
            if (slot.state != kSlotFree) continue;
            // The slot is cleared so that targets, held and user from a previous use do not carry
            // over.
            memset(&slot, 0, sizeof(slot));
            slot.state = kSlotIdle;
            slot.restState = kSlotIdle;
            slot.mode = kAnimOnce;
            // The cursor moves past the slot just handed out, so the next search starts after it
            // instead of at slot 0.
            pool.cursor = (index + 1) % kAnimPoolSize;
            return &slot;
        }
    }
    logError("AnimSlot overload!");
    return nullptr;
}

int allocSlots(AnimPool &pool, AnimSlot **first, ...)
{
    int given = 0;
    va_list args;
    va_start(args, first);
    // The walk stops at the first null pointer, so the list must end with one. Slots already
    // handed out are kept even when a later one fails.
    for (AnimSlot **out = first; out; out = va_arg(args, AnimSlot **)) {
        *out = allocSlot(pool);
        if (*out) ++given;
    }
    va_end(args);
    return given;
}

void freeSlot(AnimSlot *slot)
{
    // Zeroing puts the state back to kSlotFree, which lets allocSlot reuse the slot.
    if (slot) memset(slot, 0, sizeof(*slot));
}

void startSlot(AnimSlot *slot, int channels, float *const targets[], const float to[], float speed, int mode, bool ease)
{
    // Counts outside 1..4 are ignored, since each per-channel array holds four entries.
    if (!slot || channels < 1 || channels > 4) return;
    for (int i = 0; i < channels; ++i) {
        slot->target[i] = targets[i];
        // Start values are read from the variables at start time, so the animation begins where
        // each variable stands now.
        slot->from[i] = *targets[i];
        slot->to[i] = to[i];
        slot->delta[i] = to[i] - *targets[i];
    }
    slot->channels = channels;
    slot->speed = speed;
    slot->progress = 0.0f;
    slot->reverse = 0;
    slot->mode = mode;
    slot->state = ease ? kSlotEase : kSlotLinear;
}

void startEase2(AnimSlot *slot, float *xy, float endX, float endY, float speed)
{
    float *const targets[2] = {xy, xy + 1};
    const float to[2] = {endX, endY};
    startSlot(slot, 2, targets, to, speed, kAnimOnce, true);
}

void stopSlot(AnimSlot *slot)
{
    // A free slot stays free, so stopping an already freed slot does not make it look allocated.
    if (slot && slot->state != kSlotFree) slot->state = kSlotIdle;
}

bool isSlotRunning(const AnimSlot *slot) { return slot && (slot->state == kSlotLinear || slot->state == kSlotEase); }

// Moves the progress by one step and applies the mode. Returns false when a
// "once" animation has just ended (its targets already hold the end values).
static bool advanceProgress(AnimSlot &slot)
{
    // With speed 0.25, progress reaches exactly 1.0 after four steps. The fifth step gives 1.25,
    // which ends a once animation.
    slot.progress += slot.reverse ? -slot.speed : slot.speed;
    switch (slot.mode) {
    case kAnimLoop:
        while (slot.progress > 1.0f) slot.progress -= 1.0f;
        break;
    case kAnimPingPong:
        if (!slot.reverse && slot.progress > 1.0f) {
            slot.progress = 1.0f;
            slot.reverse = 1;
        } else if (slot.reverse && slot.progress < 0.0f) {
            slot.progress = 0.0f;
            slot.reverse = 0;
        }
        break;
    case kAnimOnce:
        if (slot.progress > 1.0f) {
            // The end values are written directly, so the last step lands exactly on them without
            // overshoot, and writeTargets is skipped.
            for (int i = 0; i < slot.channels; ++i) *slot.target[i] = slot.to[i];
            slot.progress = 1.0f;
            slot.state = slot.restState;
            return false;
        }
        break;
    default:
        break;
    }
    return true;
}

static void writeTargets(const AnimSlot &slot)
{
    for (int i = 0; i < slot.channels; ++i) {
        if (slot.state == kSlotLinear) {
            *slot.target[i] = slot.from[i] + slot.progress * slot.delta[i];
        } else {
            // eased is 1 at progress 0, 0.5 at progress 0.5 and 0 at progress 1, so the result
            // runs from from[i] through the midpoint to to[i].
            double eased = 0.5 * (1.0 + cos((double)slot.progress * M_PI));
            *slot.target[i] = (float)((double)slot.to[i] - eased * (double)slot.delta[i]);
        }
    }
}

void stepSlots(AnimPool &pool)
{
    for (AnimSlot &slot : pool.slots) {
        if (slot.state != kSlotLinear && slot.state != kSlotEase) continue;
        // A held slot keeps its progress and continues from there once held is cleared.
        if (slot.held) continue;
        if (advanceProgress(slot)) writeTargets(slot);
    }
}

AnimPool &globalAnimPool()
{
    static AnimPool pool;  // zero-initialised: every slot free, cursor 0
    return pool;
}
