/*
 * Finds keyboard-focus targets by walking an element tree. collect gathers shown, on-screen,
 * interactive widgets that take focus, and focusableIn sorts them into reading order. moveFocus
 * then scores each one with distanceAlong to pick the nearest in the arrow's direction, falling
 * back to the next widget in reading order. Positions come from screenX and screenY at the time of
 * the call, so a panel that is still sliding gives shifting results; slidingUnder lets a caller
 * check for that first.
 */
#include "gui/KeyFocus.h"

#include <algorithm>
#include <cmath>

#include "gui/GenericElement.h"
#include "platform/Input.h"
#include "render/Renderer.h"

namespace {

// The reading order takes tops within one band of this height as one row.
const float kSameRow = 8;
// Leaving the line of the move costs this much more than going along it.
const float kSidePenalty = 2;

float centreX(const GenericElement *e) { return e->screenX() + e->width / 2; }
float centreY(const GenericElement *e) { return e->screenY() + e->height / 2; }

bool onScreen(const GenericElement *e)
{
    const Viewport *view = currentViewport();
    const float x = e->screenX(), y = e->screenY();
    // True when any part of the element's box overlaps the viewport's logical area; a box that
    // only touches an edge counts as off screen.
    return x < view->logicalWidth && y < view->logicalHeight && x + e->width > 0 && y + e->height > 0;
}

void collect(GenericElement *e, GenericElement **out, int most, int *count)
{
    // A hidden, invisible or fully transparent element prunes its whole subtree. A focus-taking
    // widget ends the descent, so widgets nested inside it are never offered; widgets past the
    // limit are dropped, but the walk continues.
    if (!e->visible || e->hidden || e->alpha <= 0) return;
    if (e->takesKeyFocus() && e->interactive && onScreen(e)) {
        if (*count < most) out[(*count)++] = e;
        return;
    }
    for (RObject2D *child : e->children)
        if (GenericElement *c = asElement(child)) collect(c, out, most, count);
}

// Tops at 5 and 7 share row 0, but tops at 7 and 9 fall in rows 0 and 1, only 2 apart, because
// rows are fixed bands counted from zero.
int rowOf(const GenericElement *e) { return (int)std::floor(e->screenY() / kSameRow); }

bool readingOrder(const GenericElement *a, const GenericElement *b)
{
    if (rowOf(a) != rowOf(b)) return rowOf(a) < rowOf(b);
    return a->screenX() < b->screenX();
}

// How far `to` lies in the move's direction from `from`, going sideways
// counting extra; negative when it does not lie that way at all.
float distanceAlong(const GenericElement *from, const GenericElement *to, KeyMove move)
{
    const float dx = centreX(to) - centreX(from), dy = centreY(to) - centreY(from);
    const bool vertical = move == kMoveUp || move == kMoveDown;
    const bool back = move == kMoveUp || move == kMoveLeft;
    const float along = (back ? -1 : 1) * (vertical ? dy : dx);
    const float side = vertical ? dx : dy;
    // Requiring more than one unit forward excludes the start itself and anything level with it.
    // Moving right from a centre at (100, 100), a widget at (160, 130) scores 60 + 2 * 30 = 120
    // and one at (200, 100) scores 100, so the farther one in line wins.
    if (along <= 1) return -1;
    return along + kSidePenalty * std::fabs(side);
}

}  // namespace

bool reachable(const GenericElement *element)
{
    if (!element || !element->interactive) return false;
    // Walks up through every ancestor, so a widget inside a hidden panel is unreachable even
    // though its own flags are set.
    for (const GenericElement *e = element; e; e = e->parentElement())
        if (!e->visible || e->hidden || e->alpha <= 0) return false;
    return true;
}

int focusableIn(GenericElement *scope, GenericElement **out, int most)
{
    int count = 0;
    if (!scope) return 0;
    for (RObject2D *child : scope->children)
        if (GenericElement *c = asElement(child)) collect(c, out, most, &count);
    // stable_sort keeps tree order for widgets in the same row at the same x.
    std::stable_sort(out, out + count, readingOrder);
    return count;
}

bool slidingUnder(GenericElement *scope)
{
    for (RObject2D *child : scope->children) {
        GenericElement *c = asElement(child);
        // Recurses through visible children only, so a panel that is not visible hides any slide
        // beneath it.
        if (c && c->visible && (c->isSliding() || slidingUnder(c))) return true;
    }
    return false;
}

GenericElement *moveFocus(GenericElement *scope, GenericElement *from, KeyMove move)
{
    GenericElement *all[kKeyFocusMost];
    // Only the first 64 widgets in tree order are collected, and sorting happens after that cut.
    const int count = focusableIn(scope, all, kKeyFocusMost);
    if (count == 0) return nullptr;
    const int at = (int)(std::find(all, all + count, from) - all);
    // A from that is not among them, including null, gets the first widget in reading order
    // instead of a directional search.
    if (at == count) return all[0];
    GenericElement *best = nullptr;
    float bestDistance = 0;
    for (int i = 0; i < count; i++) {
        // from itself has along 0 and scores -1, so it is never chosen; on equal scores the
        // earlier widget in reading order is kept.
        const float d = distanceAlong(from, all[i], move);
        if (d >= 0 && (!best || d < bestDistance)) best = all[i], bestDistance = d;
    }
    if (best) return best;
    // Nothing that way: on to the next (or previous) one, round the end.
    const bool back = move == kMoveUp || move == kMoveLeft;
    // With 5 widgets, moving right from index 4 gives (4 + 1) % 5 = 0, and moving up from index 0
    // gives (0 + 4) % 5 = 4.
    return all[(at + (back ? count - 1 : 1)) % count];
}

bool keyMove(int key, KeyMove *move)
{
    // *move is written only for the four arrow keys; for any other key it is left as it was.
    switch (key) {
    case kKeyUp:
        *move = kMoveUp;
        return true;
    case kKeyDown:
        *move = kMoveDown;
        return true;
    case kKeyLeftArrow:
        *move = kMoveLeft;
        return true;
    case kKeyRightArrow:
        *move = kMoveRight;
        return true;
    default:
        return false;
    }
}

bool isPressKey(int key) { return key == kKeyReturn || key == kKeyPadEnter || key == kKeySpaceBar; }
