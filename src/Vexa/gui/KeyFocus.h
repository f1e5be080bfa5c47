// Keyboard focus among the widgets of one part of a GUI tree: the arrow keys
// move it to the nearest widget in their direction (or on to the next one in
// reading order when nothing lies that way), Enter and Space press it. The
// screen decides which part (its whole GUI, a menu panel, a dialog); the
// focused widget draws a ring around itself.
#pragma once

class GenericElement;

enum KeyMove {
    kMoveUp,
    kMoveDown,
    kMoveLeft,
    kMoveRight,
};

enum { kKeyFocusMost = 64 };  // widgets one scope offers to the keyboard

// Shown, taking input and not hidden: the element and all its ancestors.
bool reachable(const GenericElement *element);
// The widgets under `scope` that take the keyboard focus, in reading order
// (top to bottom, left to right); at most `most`. Returns how many.
int focusableIn(GenericElement *scope, GenericElement **out, int most);
// Some shown element under `scope` is still sliding to its place.
bool slidingUnder(GenericElement *scope);
// Where `move` takes the focus from `from` within `scope`: from null, or from
// an element not in the scope, the first widget; null when there is none.
GenericElement *moveFocus(GenericElement *scope, GenericElement *from, KeyMove move);
// The arrow key's move; false for any other key.
bool keyMove(int key, KeyMove *move);
// Enter, keypad Enter or Space.
bool isPressKey(int key);
