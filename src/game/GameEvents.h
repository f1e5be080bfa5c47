// The ids of the events the game's screens post to each other, in one place.
// The network client's own events are in online/NetEvents.h; a state that
// gets both must not see an id twice.
#pragma once

#include "online/NetEvents.h"

enum GameEvent {
    // To "slot-browse-state": advance to the next level of the collection.
    kEventNextLevel = 4,
    // To "login-state" before switching there; the payload (arg7) is an index
    // into the state list, or 1 / 0 for the back button's caption.
    kEventLoginNext = 5,    // the state to continue to after a login
    kEventLoginCancel = 6,  // the state to return to on Back
    kEventLoginSkip = 7,    // 1: Back reads "Skip", 0: "Cancel"
};
