#include "gui/GLabel.h"

#include "render/Font.h"
#include "render/ResourceQueue.h"
#include "render/TextFit.h"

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
        FittedLine line;
        fitCaption(&line);
        if (align == 1)
            ::drawText(defaultFont(), line.text, sx + padding, ty, line.size, c.r, c.g, c.b, a);
        else if (align == 3)
            drawTextRight(defaultFont(), line.text, sx + width - padding, ty, line.size, c.r, c.g, c.b, a);
        else
            drawTextCentred(defaultFont(), line.text, sx + width / 2, ty, line.size, c.r, c.g, c.b, a);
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

void GLabel::fitCaption(FittedLine *line) const
{
    // Captions of several lines are laid out by their writer.
    const float room = text.find('\n') == std::string::npos ? width - 2 * padding : 0;
    fitTextLine(defaultFont(), text.c_str(), textSize, room, line);
}
