// GLabel: a static caption, left, centred or right-aligned.
#pragma once

#include "gui/GenericElement.h"

struct FittedLine;

class GLabel : public GenericElement {
public:
    explicit GLabel(GuiOwner *owner);

    void drawSkin(float ox, float oy, float alpha) override;  // nothing
    void drawText(float ox, float oy, float alpha) override;  // the caption
    void drawIcon(float ox, float oy, float alpha) override;  // nothing
    void activate() override;                                 // never reacts
    // The caption as drawn: shrunk or cut to the width inside the padding.
    void fitCaption(FittedLine *line) const;
    // Where a fitted caption's lines go: `top` is the first line's top,
    // relative to the label, and `size` the size and pitch of every line.
    void captionLayout(const FittedLine &fitted, float *top, float *size) const;

    int align;      // 1 left, 2 centre, 3 right
    float padding;  // side padding for left and right alignment
    int maxLines;   // lines the caption may be broken into to fit (1)
    // A caption broken into lines runs down from where one line sits, at
    // this size at most; 0: the lines are centred on the label as one block.
    float brokenLineSize;
};
