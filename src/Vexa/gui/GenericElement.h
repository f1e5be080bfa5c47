// GenericElement: the base of every GUI widget.
//
// An element is a rectangle placed by its top-left corner relative to its
// parent, with an optional skin frame, icon and caption, colours that animate
// on hover, press and activation, optional dragging (with clamps and snap
// back) and an optional show/hide slide. Its owner is the screen (GuiOwner) that
// created it: colour animations run on the owner's slot pool and activations
// are reported to the owner's onGuiEvent (or to the parent element when the
// element reports to its parent).
//
// A tree is drawn in three passes over all elements (frames, icons, texts),
// so quads group by texture.
#pragma once

#include <string>

#include "platform/Input.h"
#include "render/RObject2D.h"

class GuiOwner;
class GenericElement;
struct AnimSlot;
struct SkinFrame;

// GUI event kinds. Widgets add their own: a list reports 2 for a double click.
enum {
    kGuiActivated = 1,
    kGuiDoubleClick = 2,
};

// What an element reports when it is activated.
struct GuiEvent {
    GenericElement *sender;  // the element that reports
    int id;                  // the sender's id (its number in the descriptor)
    int kind;                // 1 activated; widgets add their own kinds
    int row;                 // list: the row tapped (-1 none)
    bool checked;            // checkbox / radio: the new checked state
};

// Starts `slot` as a three-channel linear animation, played once, of the
// colour's three floats from their present values to `target`. Null slot:
// nothing happens.
void animateTo(AnimSlot *slot, Colour *colour, const Colour &target, float speed);

class GenericElement : public RObject2D {
public:
    explicit GenericElement(GuiOwner *owner);
    ~GenericElement() override;

    // Virtual operations, in slot order (0 to 8 as in RObject2D).
    void draw() override;                                    // 2 the three passes over the subtree
    virtual bool wantsFocus(const PointerEvent &pointer);    // 9 becomes the focus element on release
    virtual void drawSkin(float ox, float oy, float alpha);  // 10 frame, then children
    virtual void drawText(float ox, float oy, float alpha);  // 11 caption, then children
    virtual void update();                                   // 12 one logic step, then children
    virtual void drawIcon(float ox, float oy, float alpha);  // 13 icon, then children
    virtual void uncheck();                                  // 14
    virtual void keyDown(int key);                           // 15
    virtual void keyUp(int key);                             // 16
    virtual void pointerMove(const PointerEvent &pointer);   // 17 dragging
    virtual void resetInput();                               // 18 clears pressed and hovered in the subtree
    virtual void pointerDown(const PointerEvent &pointer);   // 19
    virtual void setHover(bool hover);                       // 20
    virtual void childNotice(const GuiEvent &event);         // 21 nothing in the base
    virtual void childEvent(const GuiEvent &event);          // 22 events of children that report to their parent
    virtual void activate();                                 // 23 flash and report
    virtual void pointerUp(const PointerEvent &pointer);     // 24
    // Buttons, check boxes and input boxes take the keyboard focus.
    virtual bool takesKeyFocus() const { return false; }
    // Enter or Space on the element the arrow keys reached: a click by default.
    virtual void keyPress() { activate(); }

    // Sends a GUI event of `kind` to the parent (report-to-parent) or to the
    // owner state, then plays the skin's activation sound.
    void report(int kind, int row = 0, bool checked = false);
    // Animates the current colour towards `target` on the colour slot.
    void animateColour(const Colour &target, float speed);
    // The colour to fade back to after a flash: hover if hovered and not static.
    const Colour &restColour() const;

    // Show/hide sliding between the shown and the hidden position.
    // Gives the element a hide offset: takes its show/hide slot (once) and
    // remembers the present position as shown, shown + offset as hidden.
    void setHideOffset(float dx, float dy);
    void show();             // slides to the shown position
    void hide();             // slides to the hidden position
    void jumpToHidden();     // starts hidden, without sliding
    bool isSliding() const;  // the show/hide slide is running

    // Screen position: the sum of the positions up to the root.
    float screenX() const;
    float screenY() const;
    GenericElement *parentElement() const;

    const char *caption() const { return text.c_str(); }
    void setText(const char *caption) { text = caption ? caption : ""; }

    SkinFrame *skin;               // frame drawn in the skin pass, may be null
    bool fillCentre;               // buttons, filled panels and filled input boxes fill
    std::string text;              // caption
    std::string name;              // name in the descriptor
    std::string langTag;           // language tag the caption is bound to
    bool interactive;              // receives pointer input
    bool visible;                  // drawn and hit-tested
    bool isStatic;                 // no hover colour animation
    bool hovered;                  // under the pointer
    bool draggable;                // may be dragged while pressed
    bool snapBack;                 // returns to the drag start on release
    GuiOwner *owner;               // state that created it; may be null (no animation, no reports)
    AnimSlot *colourSlot;          // from the owner's pool; null when the pool was full
    AnimSlot *showHideSlot;        // taken only when the element has a hide offset
    int id;                        // number in the descriptor, 0 if none
    float grabX, grabY;            // pointer minus position when the drag started
    float dragStartX, dragStartY;  // position when the drag started
    float dragDeltaX, dragDeltaY;  // last move of a drag
    float shownX, shownY;          // shown position
    bool hasShowHide;              // has a hide offset
    bool hidden;                   // at (or sliding to) the hidden position
    bool pressed;                  // button 1 went down on it
    Texture *icon;                 // may be null
    float iconScale;               // 0 means 1 for the stretched form
    float showHideSpeed;           // progress per logic step of the slide, default 0.1
    bool holding;                  // activates on press instead of release
    bool iconAsQuad;               // icon stretched over the element
    float hiddenX, hiddenY;        // hidden position
    bool reportToParent;           // events go to the parent's childEvent
    bool dragX, dragY;             // drag permissions per axis
    bool clampX, clampY;           // keep inside the drag bounds
    bool dragging;                 // a drag is in progress
    float textSize;                // caption size
    float dragMinX, dragMinY;      // drag bounds
    float dragMaxX, dragMaxY;
    Colour normalColour;    // at rest
    Colour hoverColour;     // under the pointer
    Colour textColour;      // caption (and stretched icon)
    Colour activateColour;  // flash on activation
    Colour disabledColour;  // not interactive

protected:
    // Culling and alpha shared by the three passes: false when the element
    // (and its subtree) is skipped; otherwise the screen position and the
    // effective alpha.
    bool passStart(float ox, float oy, float alpha, float *sx, float *sy, float *a) const;
    // Runs one pass on every element child, from screen position (sx, sy).
    void skinChildren(float sx, float sy, float a);
    void textChildren(float sx, float sy, float a);
    void iconChildren(float sx, float sy, float a);
    // The ring around an element holding the keyboard focus.
    void drawFocusRing(float sx, float sy, float a) const;
    // The base icon drawing at screen position (sx, sy).
    void drawOwnIcon(float sx, float sy, float a);
};

// Casts a child node to an element (null for plain nodes).
GenericElement *asElement(RObject2D *node);

// The deepest element under (x, y), coordinates relative to the element's
// parent; the element itself when no child is hit; null when the element is
// invisible, fully transparent or does not contain the point (edges count).
GenericElement *findElementAt(GenericElement *element, float x, float y);
