/*
 * Draws the panel frame, then a filled bar inset by margin x height. barWidth sets the bar's
 * length from progress. Its colour is the activate colour, or a blend of the gradient ends by
 * progress. setProgress clamps to 0..1, so the bar stays inside the inset.
 */
#include "gui/GProgressBar.h"

#include <algorithm>

#include "gui/GuiSkin.h"

GProgressBar::GProgressBar(GuiOwner *owner)
    : GenericElement(owner), progress(0), margin(0.15f), barFrame(skinButtonFrame()),
      gradient(false), gradientStart{0, 0, 0}, gradientEnd{1, 1, 1}
{
    setSize(150, 52.5f);
    skin = skinPanelFrame();
}

void GProgressBar::setProgress(float value) { progress = std::max(0.0f, std::min(1.0f, value)); }

void GProgressBar::setGradient(const Colour &start, const Colour &end)
{
    gradient = true;
    gradientStart = start;
    gradientEnd = end;
}

float GProgressBar::barWidth() const
{
    const float m = height * margin;
    // Part of the corner size is always drawn, so even a progress of 0 shows the bar's corners.
    // For example, height 52.5 and margin 0.15 give m = 7.875; a width of 150 with corner size 20
    // gives c = 15; a progress of 0.5 gives 15 + 0.5 x 119.25 = 74.625.
    const float c = barFrame ? 0.75f * barFrame->cornerSize : 0;
    return c + progress * (width - 2 * m - c);
}

void GProgressBar::drawSkin(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    drawFrame(skin, sx, sy, width, height, fillCentre, colour, a);
    Colour bar = activateColour;
    if (gradient)
        bar = {gradientStart.r + (gradientEnd.r - gradientStart.r) * progress,
               gradientStart.g + (gradientEnd.g - gradientStart.g) * progress,
               gradientStart.b + (gradientEnd.b - gradientStart.b) * progress};
    const float m = height * margin;
    drawFrame(barFrame, sx + m, sy + m, barWidth(), height - 2 * m, true, bar, a);
    skinChildren(sx, sy, a);
}

void GProgressBar::drawText(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (passStart(ox, oy, inherited, &sx, &sy, &a)) textChildren(sx, sy, a);
}

void GProgressBar::drawIcon(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (passStart(ox, oy, inherited, &sx, &sy, &a)) iconChildren(sx, sy, a);
}

void GProgressBar::activate() {}
