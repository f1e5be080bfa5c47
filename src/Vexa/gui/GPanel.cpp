/*
 * Sets a 300 by 225 default size and the panel frame skin; everything else is inherited.
 */
#include "gui/GPanel.h"

#include "gui/GuiSkin.h"

GPanel::GPanel(GuiOwner *owner) : GenericElement(owner)
{
    setSize(300, 225);
    skin = skinPanelFrame();
}
