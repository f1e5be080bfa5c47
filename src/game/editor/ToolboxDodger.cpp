#include "editor/ToolboxDodger.h"

#include <algorithm>

#include "gui/GenericElement.h"

namespace {

// Distance from a point to a rectangle (0 inside).
float distanceTo(float px, float py, float x, float y, float w, float h)
{
    const float dx = std::max(std::max(x - px, 0.0f), px - (x + w));
    const float dy = std::max(std::max(y - py, 0.0f), py - (y + h));
    return dx > dy ? dx : dy;
}

// Only an element at rest on the screen is moved: one slid away (or on its
// way) keeps to its slide.
bool atRest(const GenericElement *e) { return e && !e->hidden && !e->isSliding(); }

}  // namespace

void ToolboxDodger::setElements(GenericElement *const elements[kDodgeElements])
{
    for (int i = 0; i < kDodgeElements; ++i) elements_[i] = elements[i];
    remembered_ = false;
}

void ToolboxDodger::remember()
{
    for (int i = 0; i < kDodgeElements; ++i) {
        GenericElement *e = elements_[i];
        held_[i] = atRest(e);
        shiftX_[i] = shiftY_[i] = 0;
        if (!held_[i]) continue;
        restX_[i] = e->x;
        restY_[i] = e->y;
        restScreenX_[i] = e->screenX();
        restScreenY_[i] = e->screenY();
    }
    remembered_ = true;
}

void ToolboxDodger::dodge(float px, float py, bool hideInstead)
{
    for (int i = 0; i < kDodgeElements; ++i) {
        GenericElement *e = elements_[i];
        if (!e) continue;
        if (hideInstead) {
            e->visible = distanceTo(px, py, e->screenX(), e->screenY(), e->width, e->height) > kHideDistance;
            continue;
        }
        if (!remembered_ || !held_[i] || !atRest(e)) continue;
        // The wanted screen shift from the resting rectangle.
        const float x = restScreenX_[i], y = restScreenY_[i];
        float wantX = 0, wantY = 0;
        if (distanceTo(px, py, x, y, e->width, e->height) < kDodgeDistance) {
            if (x + e->width / 2 < 400)
                wantX = std::min(0.0f, px - kDodgeDistance - (x + e->width));
            else if (y + e->height / 2 >= 240)
                wantY = std::max(0.0f, py + kDodgeDistance - y);
            else
                wantY = std::min(0.0f, py - kDodgeDistance - (y + e->height));
        }
        // A parent in the list already moved its children along.
        float carriedX = 0, carriedY = 0;
        for (int j = 0; j < i; ++j) {
            for (GenericElement *up = e->parentElement(); up; up = up->parentElement()) {
                if (up == elements_[j]) {
                    carriedX += shiftX_[j];
                    carriedY += shiftY_[j];
                }
            }
        }
        const float ownX = wantX - carriedX, ownY = wantY - carriedY;
        e->x = restX_[i] + (wantX != 0 ? std::min(ownX, 0.0f) : 0);
        e->y = restY_[i] + (wantY > 0 ? std::max(ownY, 0.0f) : wantY < 0 ? std::min(ownY, 0.0f) : 0);
        shiftX_[i] = carriedX + (e->x - restX_[i]);
        shiftY_[i] = carriedY + (e->y - restY_[i]);
    }
}

void ToolboxDodger::restore(bool hideInstead)
{
    for (int i = 0; i < kDodgeElements; ++i) {
        GenericElement *e = elements_[i];
        if (!e) continue;
        e->visible = true;
        if (!hideInstead && remembered_ && held_[i] && atRest(e)) {
            e->x = restX_[i];
            e->y = restY_[i];
        }
        shiftX_[i] = shiftY_[i] = 0;
    }
    // The positions belong to this one press: a later release without a
    // press of its own (one that a dialog or the pause menu took) moves nothing.
    remembered_ = false;
}
