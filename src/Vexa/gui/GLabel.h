// GLabel: a static caption, left, centred or right-aligned.
#pragma once

#include "gui/GenericElement.h"

class GLabel : public GenericElement
{
public:
    explicit GLabel(GameState *owner);

    void drawSkin(float ox, float oy, float alpha) override;   // nothing
    void drawText(float ox, float oy, float alpha) override;   // the caption
    void drawIcon(float ox, float oy, float alpha) override;   // nothing
    void activate() override;                                  // never reacts

    int align;          // 1 left, 2 centre, 3 right
    float padding;      // side padding for left and right alignment
};
