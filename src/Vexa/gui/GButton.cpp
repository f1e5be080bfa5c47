/*
 * Draws a framed push button in three passes: frame with an optional texture, caption, and icon.
 * Each pass starts with passStart, and when that succeeds, ends by recursing into the children for
 * the same pass. The caption is fitted to the room inside the frame before drawing. With iconLeft,
 * the icon takes a height-sized square at the left end and the caption shifts right of it.
 * Activation does nothing when the button is not interactive or is sliding; otherwise it reports
 * kGuiActivated.
 */
#include "gui/GButton.h"

#include <algorithm>

#include "gui/GuiSkin.h"
#include "render/Font.h"
#include "render/ResourceQueue.h"
#include "render/TextFit.h"

GButton::GButton(GuiOwner *owner) : GenericElement(owner), iconLeft(false), buttonColour(skinControlColour())
{
    setSize(150, 48);
    skin = skinButtonFrame();
    fillCentre = true;
    interactive = true;
}

void GButton::drawSkin(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    drawFrame(skin, sx, sy, width, height, fillCentre, colour, a);
    if (texture) {
        const Colour tint = skinTextColour();
        setBlendMode(Alpha);
        drawQuad(texture, sx, sy, width, height, &tint, a);
    }
    skinChildren(sx, sy, a);
}

void GButton::drawText(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    if (!text.empty()) {
        // Example, 200x48 with iconLeft: the caption centre is sx + (200 - 48)/2 + 0.85 * 48 = sx
        // + 116.8.
        const float tx = iconLeft ? sx + (width - height) / 2 + 0.85f * height : sx + width / 2;
        FittedLine line;
        fitCaption(&line);
        // The baseline sits 0.3 of the fitted size above the vertical centre.
        drawTextCentred(defaultFont(), line.text, tx, sy + height / 2 - 0.3f * line.size, line.size, 1, 1, 1, a);
    }
    textChildren(sx, sy, a);
}

void GButton::drawIcon(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    if (icon && iconLeft) {
        const Colour white = {1, 1, 1};
        const float s = iconScale > 0 ? iconScale : 1;
        drawCentred(icon, sx + height / 2, sy + height / 2, std::min(width, height) / 2 * s, 0, &white, a);
    } else
        drawOwnIcon(sx, sy, a);
    iconChildren(sx, sy, a);
}

void GButton::activate()
{
    if (!interactive || isSliding()) return;
    GenericElement::activate();
    report(kGuiActivated);
}

void GButton::fitCaption(FittedLine *line) const
{
    // Room left and right of the caption's centre, inside the frame's edges.
    const float margin = 0.08f * height;
    // Example, 200x48: the margin is 3.84. The room is 200 - 33.6 - 7.68 = 158.72 with the icon
    // and 192.32 without it.
    const float room = iconLeft ? width - 0.7f * height - 2 * margin : width - 2 * margin;
    fitTextLine(defaultFont(), text.c_str(), textSize, room, line);
}
