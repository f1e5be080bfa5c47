// Keeps a screen's hover element true to what lies under a pointer that
// does not move: panels that slide in or dialogs that open under a resting
// mouse would otherwise leave the hover (and so the next press) on the
// element that was there before.
#pragma once

class GameState;

// Hit-tests the current pointer position again and, when a different
// element lies there now, moves the hover to it (as a pointer move would).
// Nothing happens while a press holds the pointer.
void refreshHover(GameState *state);
