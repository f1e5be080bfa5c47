/*
 * A toggle box. The skin pass draws the checked or unchecked mark as a height-sized square at the
 * left, and the text pass draws the fitted caption to its right. activate flips checked and
 * reports the new value. setChecked changes the state without a report.
 */
#include "gui/GCheckBox.h"

#include "gui/GuiSkin.h"
#include "render/Font.h"
#include "render/ResourceQueue.h"
#include "render/TextFit.h"

GCheckBox::GCheckBox(GuiOwner *owner)
    : GenericElement(owner), checked(false), checkedIcon(skinCheckboxChecked()), uncheckedIcon(skinCheckboxUnchecked())
{
    setSize(150, 36);
    interactive = true;
}

void GCheckBox::drawSkin(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    Texture *mark = checked ? checkedIcon : uncheckedIcon;
    if (mark) {
        setBlendMode(Alpha);  // a filled panel drawn just before leaves blending off
        // The mark is a square whose side is the box height, tinted by the element colour.
        drawRotated(mark, sx, sy, height, 0, &colour, a);
    }
    skinChildren(sx, sy, a);
}

void GCheckBox::drawText(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    if (!text.empty()) {
        FittedLine line;
        fitCaption(&line);
        ::drawText(defaultFont(), line.text, sx + 1.2f * height, sy + 0.5f * height - 10, line.size, 1, 1, 1, a);
    }
    textChildren(sx, sy, a);
}

void GCheckBox::activate()
{
    if (!interactive) return;
    GenericElement::activate();
    checked = !checked;
    // The report carries the value after the flip.
    report(kGuiActivated, 0, checked);
}

void GCheckBox::fitCaption(FittedLine *line) const
{
    // The caption starts right of the mark and ends at the box's edge.
    fitTextLine(defaultFont(), text.c_str(), textSize, width - 1.2f * height, line);
}
