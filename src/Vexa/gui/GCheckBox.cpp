#include "gui/GCheckBox.h"

#include "gui/GuiSkin.h"
#include "render/Font.h"
#include "render/ResourceQueue.h"

GCheckBox::GCheckBox(GameState *owner)
    : GenericElement(owner), checked(false), checkedIcon(skinCheckboxChecked()),
      uncheckedIcon(skinCheckboxUnchecked())
{
    setSize(150, 36);
    interactive = true;
}

void GCheckBox::drawSkin(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a))
        return;
    Texture *mark = checked ? checkedIcon : uncheckedIcon;
    if (mark)
        drawRotated(mark, sx, sy, height, 0, &colour, a);
    skinChildren(sx, sy, a);
}

void GCheckBox::drawText(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a))
        return;
    if (!text.empty())
        ::drawText(defaultFont(), text.c_str(), sx + 1.2f * height, sy + 0.5f * height - 10, textSize, 1, 1, 1, a);
    textChildren(sx, sy, a);
}

void GCheckBox::activate()
{
    if (!interactive)
        return;
    GenericElement::activate();
    checked = !checked;
    report(kGuiActivated, 0, checked);
}
