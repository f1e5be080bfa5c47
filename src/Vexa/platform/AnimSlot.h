// Animation slots: each slot moves up to four float variables that live
// elsewhere (a colour, a position, a slide offset) from start values to end
// values, once, in a loop or back and forth. Slots sit in fixed pools of 128
// (one global pool, one per screen) and advance once per logic step, so
// nothing is allocated while animations run.
#pragma once

#include <cstdint>

enum AnimSlotState {
    kSlotFree = 0,    // not allocated
    kSlotIdle = 1,    // allocated, not running
    kSlotLinear = 2,  // running, linear interpolation
    kSlotEase = 3,    // running, cosine ease in/out
};

enum AnimSlotMode {
    kAnimOnce = 1,      // stops at the end value
    kAnimLoop = 2,      // wraps from 1 back to 0
    kAnimPingPong = 3,  // turns at 1 and at 0, never ends
};

// One animation. `progress` runs 0..1; channel i is written as
// from[i] + progress * delta[i] (linear) or eased between from[i] and to[i].
struct AnimSlot {
    int32_t state;      // AnimSlotState
    int32_t mode;       // AnimSlotMode
    uint8_t reverse;    // 0 progress grows, 1 progress shrinks
    uint8_t restState;  // state taken when a "once" animation ends (1 at allocation)
    uint8_t held;       // while set the slot is skipped
    int32_t user;       // free for the owner; cleared at allocation
    int32_t channels;   // animated variables, 1..4
    float delta[4];     // per channel: end value minus start value
    float speed;        // progress added (or removed) per logic step
    float progress;     // 0..1
    float from[4];      // start values
    float to[4];        // end values
    float *target[4];   // the variables written; valid for `channels` entries
};

enum { kAnimPoolSize = 128 };

// A fixed pool of slots with its allocation cursor.
struct AnimPool {
    AnimSlot slots[kAnimPoolSize];  // all free (zeroed) at construction
    int cursor;                     // where the next search starts; negative blocks allocation
};

// Clears every slot to free and the cursor to 0.
void resetPool(AnimPool &pool);

// Allocates one slot per out-pointer; the list ends with a null pointer.
// Each gets the first free slot searched from the cursor (wrapping at 128) or
// null with "AnimSlot overload!" when none is free. Returns the number of
// slots handed out.
int allocSlots(AnimPool &pool, AnimSlot **first, ...);
// One slot, or null (logged) when the pool is full.
AnimSlot *allocSlot(AnimPool &pool);
// Gives a slot back to its pool (state free). Null is ignored.
void freeSlot(AnimSlot *slot);

// Starts a slot over `channels` variables from their present values to `to`.
// Null slot: nothing happens.
void startSlot(AnimSlot *slot, int channels, float *const targets[], const float to[], float speed, int mode,
               bool ease);
// Two-channel ease, played once, of the adjacent floats xy[0], xy[1] to (endX, endY).
void startEase2(AnimSlot *slot, float *xy, float endX, float endY, float speed);
// Stops a running slot where it is (state idle); null is ignored.
void stopSlot(AnimSlot *slot);
// True while the slot is running (linear or ease).
bool isSlotRunning(const AnimSlot *slot);

// Advances every running, not held slot of the pool by one logic step.
void stepSlots(AnimPool &pool);

// The global pool, stepped by the main loop; its first slot drives the
// slide between screens.
AnimPool &globalAnimPool();
