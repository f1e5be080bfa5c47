// GButton: a framed, filled push button with a caption and an optional icon.
#pragma once

#include "gui/GenericElement.h"

struct FittedLine;

class GButton : public GenericElement {
public:
    explicit GButton(GuiOwner *owner);

    void drawSkin(float ox, float oy, float alpha) override;  // frame, then the texture over it
    void drawText(float ox, float oy, float alpha) override;  // caption centred (right of the icon with iconLeft)
    void drawIcon(float ox, float oy, float alpha) override;  // centred, or in the left square
    void activate() override;                                 // ignored while sliding; reports kind 1
    bool takesKeyFocus() const override { return true; }
    // The caption as drawn: shrunk or cut to the room inside the frame.
    void fitCaption(FittedLine *line) const;

    bool iconLeft;        // icon in a square at the left end, caption to its right
    Colour buttonColour;  // taken from the skin at construction
};
