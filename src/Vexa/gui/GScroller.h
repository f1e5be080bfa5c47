// GScroller: a frameless container whose content (its children, moved
// along with the scroll position) scrolls with the wheel or
// by dragging. Buttons other than 1, 4 and 5 are forwarded, by mode, to the
// owner state (1) or to the parent element (2).
#pragma once

#include "gui/GenericElement.h"

class GScroller : public GenericElement {
public:
    explicit GScroller(GuiOwner *owner);

    void drawSkin(float ox, float oy, float alpha) override;
    void drawText(float ox, float oy, float alpha) override;
    void update() override;  // drag inertia, clamping
    void drawIcon(float ox, float oy, float alpha) override;
    void pointerMove(const PointerEvent &pointer) override;  // drag scrolling
    void pointerDown(const PointerEvent &pointer) override;
    void pointerUp(const PointerEvent &pointer) override;

    // Largest scroll position (content height minus the visible height, at least 0).
    float maxScroll() const;

    float scroll;         // scroll position, 0..maxScroll()
    float step;           // wheel step
    float contentHeight;  // height of the scrolled content
    int mode;             // 1 forward other buttons to the owner, 2 to the parent
    float *boundScroll;   // mirrored scroll position (the list's offset), may be null
    float lastPointerY;   // drag: pointer y of the previous move
    float velocity;       // drag: last movement per step, decays after release
};
