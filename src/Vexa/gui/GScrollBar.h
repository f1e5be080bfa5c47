// GScrollBar: a value between min and max, changed with two arrow buttons,
// a draggable knob or the wheel. The value may live in an outside float and
// up to four more floats mirror it.
#pragma once

#include "gui/GenericElement.h"

class GButton;

// Arrow steps, as shares of the range: a click, then every frame of holding
// once the delay (in frames) has passed.
const float kArrowClickStep = 0.05f;
const float kArrowHoldStep = 0.01f;
const int kArrowRepeatDelay = 20;

class GScrollBar : public GenericElement {
public:
    // `bound` null: the bar keeps the value itself.
    GScrollBar(GuiOwner *owner, float min, float max, float *bound, bool vertical, int id);

    void drawSkin(float ox, float oy, float alpha) override;  // track frame
    void drawText(float ox, float oy,
                  float alpha) override;                     // value "%.2f" above the right end when shown (horizontal)
    void update() override;                                  // arrows held, knob drag, clamping
    void pointerDown(const PointerEvent &pointer) override;  // wheel
    void childEvent(const GuiEvent &event) override;         // swallowed
    void activate() override;                                // reports kind 1
    void setSize(float w, float h) override;                 // lays the parts out again

    float value() const { return *valuePtr; }
    void setValue(float v);  // clamped; linked floats follow
    void setRange(float min, float max);
    void bind(float *target);                      // the value lives in *target from now on (null: own storage)
    bool link(float *target);                      // one more mirror (up to 4); false when full
    void layout();                                 // places arrows and knob for the present size and value
    void valueCaption(char *out, int size) const;  // the value as drawn: "%.2f"

    float *valuePtr;  // the value: &ownValue or a bound float
    float ownValue;   // storage when not bound
    float minValue;   // range
    float maxValue;
    float *linked[4];     // mirrors of the value, null when unused
    bool vertical;        // arrows at top and bottom
    bool showValue;       // horizontal bars draw the value
    bool smooth;          // wheel moves a target that the value follows
    float target;         // smooth mode: where the value goes
    AnimSlot *valueSlot;  // smooth mode: animates the value
    GButton *decArrow;    // id -1, holding
    GButton *incArrow;    // id 1, holding
    GButton *knob;        // id 0, draggable
    int arrowHeldFrames;  // frames an arrow has been held under the pointer
    bool arrowKeys;       // the arrows join the keyboard walk (not a list's own bar)
};
