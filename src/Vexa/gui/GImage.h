// GImage: a picture (its icon), stretched over the element or drawn as a
// centred, rotatable square, with its own blend mode.
#pragma once

#include "gui/GenericElement.h"

class GImage : public GenericElement {
public:
    explicit GImage(GuiOwner *owner);

    void drawSkin(float ox, float oy, float alpha) override;  // nothing
    void drawText(float ox, float oy, float alpha) override;  // nothing
    void drawIcon(float ox, float oy, float alpha) override;  // the picture
    void activate() override;                                 // never reacts

    bool stretch;   // fills its rectangle instead of a centred square
    int blendMode;  // default Alpha
};
