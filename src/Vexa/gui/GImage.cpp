/*
 * Shows a single picture. The skin and text passes only recurse into children. The icon pass draws
 * the icon stretched over the rectangle or as a centred, rotated square, using the element's own
 * blend mode. The element is static and its activate does nothing.
 */
#include "gui/GImage.h"

#include <algorithm>

GImage::GImage(GuiOwner *owner) : GenericElement(owner), stretch(false), blendMode(Alpha)
{
    setSize(150, 150);
    isStatic = true;
}

void GImage::drawSkin(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (passStart(ox, oy, inherited, &sx, &sy, &a)) skinChildren(sx, sy, a);
}

void GImage::drawText(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (passStart(ox, oy, inherited, &sx, &sy, &a)) textChildren(sx, sy, a);
}

void GImage::drawIcon(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    if (icon) {
        const Colour white = {1, 1, 1};
        // An iconScale of 0 or below counts as 1.
        const float s = iconScale > 0 ? iconScale : 1;
        setBlendMode(blendMode);
        // Stretch example, 100x50 at scale 0.5: a 50x25 quad inset by 25 and 12.5, so it stays
        // centred.
        if (stretch)
            drawQuad(icon, sx + width * (1 - s) / 2, sy + height * (1 - s) / 2, width * s, height * s, &white, a);
        else
            drawCentred(icon, sx + width / 2, sy + height / 2, std::min(width, height) / 2 * s, angle, &white, a);
        // Later icons of the pass expect the usual blending.
        setBlendMode(Alpha);
    }
    iconChildren(sx, sy, a);
}

void GImage::activate() {}
