// GCheckBox: a check mark icon with a caption to its right; activation
// toggles it and reports kind 1 with the new state.
#pragma once

#include "gui/GenericElement.h"

struct FittedLine;

class GCheckBox : public GenericElement {
public:
    explicit GCheckBox(GuiOwner *owner);

    void drawSkin(float ox, float oy, float alpha) override;  // the checked or unchecked icon
    void drawText(float ox, float oy, float alpha) override;  // caption, left-aligned
    void activate() override;                                 // toggles, reports kind 1
    bool takesKeyFocus() const override { return true; }
    // The caption as drawn: shrunk or cut to the room right of the mark.
    void fitCaption(FittedLine *line) const;

    void setChecked(bool on) { checked = on; }
    bool isChecked() const { return checked; }

    bool checked;          // ticked
    Texture *checkedIcon;  // from the skin
    Texture *uncheckedIcon;
};
