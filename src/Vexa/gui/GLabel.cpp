/*
 * Draws a static caption in the text pass only; the skin and icon passes just forward to the
 * children, and activate does nothing. fitCaption shrinks or breaks the text to fit the padded
 * width. captionLayout turns that result into the top of the first line and one size for every
 * line. drawText then walks the fitted lines, placing each one by align.
 */
#include "gui/GLabel.h"

#include <algorithm>
#include <cstring>

#include "render/Font.h"
#include "render/ResourceQueue.h"
#include "render/TextFit.h"

GLabel::GLabel(GuiOwner *owner) : GenericElement(owner), align(2), padding(0), maxLines(1), brokenLineSize(0)
{
    setSize(150, 48);
    isStatic = true;
}

void GLabel::drawSkin(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (passStart(ox, oy, inherited, &sx, &sy, &a)) skinChildren(sx, sy, a);
}

void GLabel::drawText(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    if (!text.empty()) {
        const Colour &c = textColour;
        FittedLine fitted;
        fitCaption(&fitted);
        float top, size;
        captionLayout(fitted, &top, &size);
        float y = sy + top;
        // The fitted text is walked one line at a time: y steps down by the line size, and the
        // loop ends after the last segment, the one with no newline.
        for (char *line = fitted.text; line; y += size) {
            char *end = strchr(line, '\n');
            // Cuts the fitted buffer in place at the newline so each draw call sees just one line.
            if (end) *end = 0;
            // An align of 1 starts at the left padding and 3 ends at the right padding; any other
            // value, including the default 2, centres on the label.
            if (align == 1)
                ::drawText(defaultFont(), line, sx + padding, y, size, c.r, c.g, c.b, a);
            else if (align == 3)
                drawTextRight(defaultFont(), line, sx + width - padding, y, size, c.r, c.g, c.b, a);
            else
                drawTextCentred(defaultFont(), line, sx + width / 2, y, size, c.r, c.g, c.b, a);
            line = end ? end + 1 : nullptr;
        }
    }
    textChildren(sx, sy, a);
}

void GLabel::drawIcon(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (passStart(ox, oy, inherited, &sx, &sy, &a)) iconChildren(sx, sy, a);
}

void GLabel::activate() {}

void GLabel::fitCaption(FittedLine *line) const
{
    // With one line allowed, captions of several lines are laid out by their writer.
    const bool ownLines = maxLines <= 1 && text.find('\n') != std::string::npos;
    fitTextLines(defaultFont(), text.c_str(), textSize, ownLines ? 0 : width - 2 * padding, maxLines, line);
}

void GLabel::captionLayout(const FittedLine &fitted, float *top, float *size) const
{
    // This is where a single line's top sits; for example, a label 48 high gives 14.
    const float oneLineTop = height / 2 - 10;
    // With brokenLineSize set, broken captions keep the one-line top and run downward, their size
    // capped at brokenLineSize.
    if (fitted.lines > 1 && brokenLineSize > 0) {
        *size = std::min(fitted.size, brokenLineSize);
        *top = oneLineTop;
        return;
    }
    *size = fitted.size;
    *top = oneLineTop - 0.5f * (fitted.lines - 1) * fitted.size;  // centred as one block
}
