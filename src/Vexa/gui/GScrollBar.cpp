/*
 * A scroll bar whose value lives behind valuePtr, either an outside float or ownValue. Each
 * setValue copies the value to up to four linked mirrors. Three ScrollPart children feed it: two
 * arrows and a draggable knob. update turns held arrows into steps and the knob's dragged position
 * into a value, then layout moves the knob to match the value. The wheel steps by a tenth of the
 * range, at once or animated through an anim slot when smooth. The parts report to the bar, and
 * its childEvent ignores them.
 */
#include "gui/GScrollBar.h"

#include <algorithm>
#include <cstdio>

#include "gui/GButton.h"
#include "gui/GuiOwner.h"
#include "gui/GuiSkin.h"
#include "platform/AnimSlot.h"
#include "render/Font.h"
#include "render/ResourceQueue.h"

namespace {

// A part of the bar: an arrow (id -1 or 1) or the knob (id 0). The pointer
// moves the value while an arrow is held (see update()); Enter or Space on
// an arrow the arrow keys reached steps it once. The knob is left out of
// the keyboard walk.
class ScrollPart : public GButton {
public:
    ScrollPart(GuiOwner *owner, GScrollBar *bar) : GButton(owner), bar_(bar) {}
    // The knob never takes key focus; the arrows take it only while arrowKeys is set.
    bool takesKeyFocus() const override { return id != 0 && bar_->arrowKeys; }
    void keyPress() override
    {
        // Each press steps by one click step of the range in the arrow's direction; setValue
        // clamps the result.
        bar_->setValue(bar_->value() + id * kArrowClickStep * (bar_->maxValue - bar_->minValue));
    }

private:
    GScrollBar *bar_;
};

GButton *makePart(GuiOwner *owner, GScrollBar *bar, int id, Texture *icon)
{
    GButton *b = new ScrollPart(owner, bar);
    b->id = id;
    b->icon = icon;
    // Part events go to the bar, which drops them in childEvent.
    b->reportToParent = true;
    return b;
}
}  // namespace

GScrollBar::GScrollBar(GuiOwner *owner, float min, float max, float *bound, bool isVertical, int barId)
    : GenericElement(owner), valuePtr(bound ? bound : &ownValue), ownValue(min), minValue(min),
      maxValue(max), linked{nullptr, nullptr, nullptr, nullptr}, vertical(isVertical), showValue(!isVertical),
      smooth(false), target(min), valueSlot(nullptr), arrowHeldFrames(0), arrowKeys(true)
{
    id = barId;
    interactive = true;
    skin = skinPanelFrame();
    textSize = 22.5f;
    decArrow = makePart(owner, this, -1, skinArrow(vertical ? 2 : 0));
    incArrow = makePart(owner, this, 1, skinArrow(vertical ? 3 : 1));
    knob = makePart(owner, this, 0, skinScrollKnob(vertical));
    // The arrows are holding buttons, so update sees them pressed for as long as they are held.
    decArrow->holding = true;
    incArrow->holding = true;
    knob->draggable = true;
    // The knob stays where it was dropped; layout then moves it to the position the value implies.
    knob->snapBack = false;
    addChild(decArrow);
    addChild(incArrow);
    addChild(knob);
    if (vertical)
        setSize(48, 300);
    else
        setSize(300, 48);
}

void GScrollBar::setSize(float w, float h)
{
    GenericElement::setSize(w, h);
    // The parts are re-laid after every resize, because their size and the track come from the
    // bar's size.
    layout();
}

namespace {
// Track geometry along the bar's axis: start of the track, room the knob can
// travel, and the knob's length.
struct Track {
    float start, travel, knob;
};

Track trackOf(const GScrollBar &bar)
{
    const float len = bar.vertical ? bar.height : bar.width;
    const float side = bar.vertical ? bar.width : bar.height;
    Track t;
    // The track starts past the decrease arrow, a square of the bar's thickness. For example, a
    // horizontal bar of 300 x 48 gives start 48, knob 48 and travel 300 - 96 - 48 = 156.
    t.start = side;
    t.knob = side;
    t.travel = std::max(0.0f, len - 2 * side - t.knob);
    return t;
}
}  // namespace

void GScrollBar::layout()
{
    const float side = vertical ? width : height;
    decArrow->setSize(side, side);
    incArrow->setSize(side, side);
    knob->setSize(side, side);
    decArrow->setPosition(0, 0);
    incArrow->setPosition(vertical ? 0 : width - side, vertical ? height - side : 0);
    const Track t = trackOf(*this);
    const float range = maxValue - minValue;
    const float frac = range > 0 ? (value() - minValue) / range : 0;
    // The fraction is clamped, and an empty range puts the knob at the start; in the example, a
    // value at half the range gives 48 + 78 = 126.
    const float along = t.start + std::max(0.0f, std::min(1.0f, frac)) * t.travel;
    knob->dragX = !vertical;
    knob->dragY = vertical;
    knob->clampX = knob->clampY = true;
    knob->dragMinX = vertical ? 0 : t.start;
    knob->dragMinY = vertical ? t.start : 0;
    // The drag limits span the track between the arrows; in the example, 48 to 252 along the axis.
    knob->dragMaxX = vertical ? width : t.start + t.travel + t.knob;
    knob->dragMaxY = vertical ? t.start + t.travel + t.knob : height;
    // A knob being dragged keeps its own position, so layout does not pull it back each frame.
    if (!knob->dragging) knob->setPosition(vertical ? 0 : along, vertical ? along : 0);
}

void GScrollBar::setValue(float v)
{
    // The bound value and every mirror receive the clamped value.
    v = std::max(minValue, std::min(v, maxValue));
    *valuePtr = v;
    for (float *l : linked)
        if (l) *l = v;
}

void GScrollBar::setRange(float min, float max)
{
    minValue = min;
    // A max below min collapses the range to min. Re-setting the value clamps the current value
    // into the new range.
    maxValue = std::max(min, max);
    setValue(value());
}

// Only the pointer changes: ownValue keeps whatever it held and does not take on the previously
// bound value.
void GScrollBar::bind(float *bound) { valuePtr = bound ? bound : &ownValue; }

bool GScrollBar::link(float *mirror)
{
    // The reference lets the first empty slot of the four be filled; it returns false when all
    // four are taken.
    for (float *&l : linked)
        if (!l) {
            l = mirror;
            return true;
        }
    return false;
}

void GScrollBar::update()
{
    // An arrow counts while it is held under the pointer: a press that slid
    // off the arrow must not keep changing the value. The press is one click
    // step; held past the delay, the value keeps moving in small steps.
    const int direction =
        (incArrow->pressed && incArrow->hovered ? 1 : 0) - (decArrow->pressed && decArrow->hovered ? 1 : 0);
    // On the first held frame it steps once by the click step; after kArrowRepeatDelay frames it
    // steps by the hold step every frame.
    arrowHeldFrames = direction ? arrowHeldFrames + 1 : 0;
    if (arrowHeldFrames == 1)
        setValue(value() + direction * kArrowClickStep * (maxValue - minValue));
    else if (arrowHeldFrames > kArrowRepeatDelay)
        setValue(value() + direction * kArrowHoldStep * (maxValue - minValue));
    if (knob->dragging) {
        const Track t = trackOf(*this);
        const float along = (vertical ? knob->y : knob->x) - t.start;
        // In the example, a knob at 126 gives along = 78, and 78 / 156 = 0.5 of the range. With no
        // travel the value is left alone.
        if (t.travel > 0) setValue(minValue + along / t.travel * (maxValue - minValue));
    } else
        setValue(value());
    layout();
    GenericElement::update();
}

void GScrollBar::pointerDown(const PointerEvent &pointer)
{
    if (pointer.button == kPointerLeft) {
        // A left press only marks the bar pressed; the arrows and the knob handle their own
        // presses.
        pressed = true;
        return;
    }
    if (pointer.button != kPointerWheelUp && pointer.button != kPointerWheelDown) return;
    // Wheel up lowers the value; for example, a range of 0..255 moves by 25.5 per notch.
    const float delta = (maxValue - minValue) * 0.1f * (pointer.button == kPointerWheelUp ? -1 : 1);
    if (!smooth) {
        setValue(value() + delta);
        return;
    }
    // The slot is allocated on the first smooth wheel step, and only when there is an owner.
    if (!valueSlot && owner) valueSlot = allocSlot(owner->animPool());
    // A new animation starts from the current value. While one is running, steps add to the
    // pending target, so quick wheel turns accumulate.
    if (!isSlotRunning(valueSlot)) target = value();
    target = std::max(minValue, std::min(target + delta, maxValue));
    // The bound value and the linked mirrors animate together toward the target, up to four
    // channels in all, over 0.1.
    float *targets[4] = {valuePtr, nullptr, nullptr, nullptr};
    float to[4] = {target, target, target, target};
    int channels = 1;
    for (float *l : linked)
        if (l && channels < 4) targets[channels++] = l;
    if (valueSlot)
        startSlot(valueSlot, channels, targets, to, 0.1f, kAnimOnce, false);
    else
        setValue(target);
}

// Reports from the arrows and the knob stop here and go no further.
void GScrollBar::childEvent(const GuiEvent &) {}

void GScrollBar::activate()
{
    if (!interactive) return;
    GenericElement::activate();
    report(kGuiActivated);
}

void GScrollBar::drawSkin(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    drawFrame(skin, sx, sy, width, height, fillCentre, colour, a);
    skinChildren(sx, sy, a);
}

void GScrollBar::drawText(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    if (showValue && !vertical) {
        char caption[32];
        // The value is shown with two decimals, so 0.5 reads "0.50".
        valueCaption(caption, sizeof caption);
        // Above the bar's right end, where the knob never passes.
        drawTextRight(defaultFont(), caption, sx + width - 6, sy - 0.85f * textSize, textSize, 1, 1, 1, a);
    }
    textChildren(sx, sy, a);
}

// snprintf cuts the caption to fit size and always ends it with a terminator.
void GScrollBar::valueCaption(char *out, int size) const { std::snprintf(out, size, "%.2f", value()); }
