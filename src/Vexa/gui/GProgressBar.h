// GProgressBar: a panel frame with a filled bar inside it.
#pragma once

#include "gui/GenericElement.h"

class GProgressBar : public GenericElement {
public:
    explicit GProgressBar(GuiOwner *owner);

    void drawSkin(float ox, float oy, float alpha) override;  // frame, then the bar
    void drawText(float ox, float oy, float alpha) override;  // nothing
    void drawIcon(float ox, float oy, float alpha) override;  // nothing
    void activate() override;                                 // never reacts

    void setProgress(float value);                             // clamped to 0..1
    void setGradient(const Colour &start, const Colour &end);  // bar colour blends by progress
    // Width of the bar for the present size and progress.
    float barWidth() const;

    float progress;       // 0..1
    float margin;         // inner margin as a fraction of the height, 0..0.5
    SkinFrame *barFrame;  // the button frame
    bool gradient;        // blend start -> end by progress instead of the activate colour
    Colour gradientStart;
    Colour gradientEnd;
};
