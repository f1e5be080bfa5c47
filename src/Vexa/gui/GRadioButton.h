// GRadioButton: one choice of a group. Every radio button under the same
// parent belongs to one group: activating one unchecks its siblings.
#pragma once

#include "gui/GCheckBox.h"

class GRadioButton : public GCheckBox {
public:
    explicit GRadioButton(GuiOwner *owner);

    void drawSkin(float ox, float oy, float alpha) override;  // radio icon, or the own icon dimmed when unchecked
    void drawIcon(float ox, float oy, float alpha) override;  // nothing (the icon is drawn in the skin pass)
    void uncheck() override;                                  // clears checked
    void activate() override;                                 // unchecks the siblings, checks itself, reports

    // Checks this one and unchecks its siblings, without reporting.
    void select();
};
