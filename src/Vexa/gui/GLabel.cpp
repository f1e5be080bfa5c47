#include "gui/GLabel.h"

#include "render/Font.h"
#include "render/ResourceQueue.h"

GLabel::GLabel(GameState *owner) : GenericElement(owner), align(2), padding(0)
{
    setSize(150, 48);
    isStatic = true;
}

void GLabel::drawSkin(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (passStart(ox, oy, inherited, &sx, &sy, &a))
        skinChildren(sx, sy, a);
}

void GLabel::drawText(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a))
        return;
    if (!text.empty())
    {
        const Colour &c = textColour;
        const float ty = sy + height / 2 - 10;
        if (align == 1)
            ::drawText(defaultFont(), text.c_str(), sx + padding, ty, textSize, c.r, c.g, c.b, a);
        else if (align == 3)
            drawTextRight(defaultFont(), text.c_str(), sx + width - padding, ty, textSize, c.r, c.g, c.b, a);
        else
            drawTextCentred(defaultFont(), text.c_str(), sx + width / 2, ty, textSize, c.r, c.g, c.b, a);
    }
    textChildren(sx, sy, a);
}

void GLabel::drawIcon(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (passStart(ox, oy, inherited, &sx, &sy, &a))
        iconChildren(sx, sy, a);
}

void GLabel::activate() {}
