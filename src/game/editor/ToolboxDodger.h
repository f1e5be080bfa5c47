// Keeps the editor's toolbox out of the way of a painting finger. The five
// toolbox elements either slide aside (each keeps 100 units between its
// rectangle and the pointer: left-hand ones move left, lower ones move down,
// upper ones move up) and come back when the pointer leaves, or, in the
// "hide" variant, disappear while the pointer is within 40 units of them.
#pragma once

class GenericElement;

const int kDodgeElements = 5;
const float kDodgeDistance = 100.0f;  // kept free around the pointer when sliding aside
const float kHideDistance = 40.0f;    // hides within this distance in the hide variant

class ToolboxDodger {
public:
    // The elements, parents before their children (null entries are skipped).
    void setElements(GenericElement *const elements[kDodgeElements]);
    // Remembers the present positions as the resting ones.
    void remember();
    // Moves or hides the elements for a pointer at (x, y).
    void dodge(float x, float y, bool hideInstead);
    // Back to the remembered positions, everything shown; forgets the positions.
    void restore(bool hideInstead);
    GenericElement *element(int i) const { return i >= 0 && i < kDodgeElements ? elements_[i] : nullptr; }

private:
    GenericElement *elements_[kDodgeElements] = {};
    float restX_[kDodgeElements] = {};  // remembered positions (relative to the parent)
    float restY_[kDodgeElements] = {};
    float restScreenX_[kDodgeElements] = {};
    float restScreenY_[kDodgeElements] = {};
    float shiftX_[kDodgeElements] = {};  // present screen shift of each element
    float shiftY_[kDodgeElements] = {};
    bool held_[kDodgeElements] = {};  // remembered at rest (not slid away)
    bool remembered_ = false;
};
