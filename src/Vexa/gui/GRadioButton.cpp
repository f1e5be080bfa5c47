/*
 * Swaps the check box icons and colour for the radio ones. With its own icon set, it draws that
 * icon at full alpha when checked and dimmed otherwise. select sends uncheck to every element
 * child of the parent and then checks itself; activate does this and then reports.
 */
#include "gui/GRadioButton.h"

#include "gui/GuiSkin.h"

GRadioButton::GRadioButton(GuiOwner *owner) : GCheckBox(owner)
{
    checkedIcon = skinRadioChecked();
    uncheckedIcon = skinRadioUnchecked();
    normalColour = skinRadioColour();
    colour = normalColour;
}

void GRadioButton::drawSkin(float ox, float oy, float inherited)
{
    // Without its own icon it draws like a check box, using the radio icons set in the
    // constructor.
    if (!icon) {
        GCheckBox::drawSkin(ox, oy, inherited);
        return;
    }
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    // An unchecked button draws its icon at 30 percent of the alpha.
    drawRotated(icon, sx, sy, height, 0, &colour, checked ? a : 0.3f * a);
    skinChildren(sx, sy, a);
}

void GRadioButton::drawIcon(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (passStart(ox, oy, inherited, &sx, &sy, &a)) iconChildren(sx, sy, a);
}

void GRadioButton::uncheck() { checked = false; }

void GRadioButton::select()
{
    if (parent)
        for (RObject2D *sibling : parent->children)
            if (GenericElement *e = asElement(sibling)) e->uncheck();
    checked = true;
}

void GRadioButton::activate()
{
    if (!interactive) return;
    GenericElement::activate();
    select();
    // The report comes after select, so the receiver sees the group in its new state.
    report(kGuiActivated, 0, true);
}
