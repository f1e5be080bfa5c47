// GameState: the base of every screen. A state owns its GUI tree, its own
// animation-slot pool, a physics space, the text bindings rewritten on a
// language change and a queue of 32 events that any thread may post to.
//
// The StateManager makes exactly one state current, feeds it input and steps
// it; the non-virtual operations below are the state's side of that work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/GuiOwner.h"
#include "physics/PhysOwner.h"
#include "platform/AnimSlot.h"
#include "platform/Input.h"

class GenericElement;
class GList;
class RObject2D;
struct GuiEvent;
struct cpSpace;

// A message for a state, copied by value into its queue. The meaning of the
// payload words depends on `id` and is set by whoever posts it.
struct GSEvent {
    int32_t id;    // what happened
    int32_t arg1;  // payload words, 0 unless the poster sets them
    int32_t arg2;
    int32_t arg3;
    int32_t arg4;
    int32_t arg5;
    int32_t arg6;
    int32_t arg7;  // the convenience posts put their parameter here
};
static_assert(sizeof(GSEvent) == 32, "GSEvent is a 32-byte record");

enum { kEventQueueSize = 32 };

// The on-screen keyboard's registered name: a switch back from it does not
// enter the screen again.
const char *const kStateVKeyb = "vkeyb-state";

// A caption that follows the current language: `target` is rewritten with the
// translation of `tag` on every language change.
struct TextBinding {
    char tag[64];         // up to 63 characters
    std::string *target;  // the bound text; never null
};

enum {
    kBackButtons = 4,  // Escape buttons a state keeps
};

class GameState : public GuiOwner, public PhysOwner {
public:
    GameState();

    // Operations a screen overrides, in slot order. Only name() has no base version.
    virtual const char *name() const = 0;                            // 0 registered name
    virtual void requestResources() {}                               // 1 queue textures and sounds
    virtual void enter() {}                                          // 2 a new visit starts
    virtual void leave(int direction) { (void)direction; }           // 3 stops being current
    virtual void releaseResources() {}                               // 4 main loop ended
    virtual void update() {}                                         // 5 one logic step
    virtual void create() {}                                         // 6 build GUI and objects, once
    virtual void draw() {}                                           // 7 draw the screen (GUI after it)
    virtual void readSettings() {}                                   // 8 once, right after create()
    virtual void onGuiEvent(const GuiEvent &event) { (void)event; }  // 9 a widget was activated
    virtual void onResize(int width, int height)
    {
        (void)width;
        (void)height;
    }                                                                     // 10 new video mode
    virtual void onSuspend() {}                                           // 11 the application lost focus
    virtual void onEvent(const GSEvent &event, bool isCurrent, int flag)  // 12 one queued event
    {
        (void)event;
        (void)isCurrent;
        (void)flag;
    }
    virtual void onKeyDown(int key) { (void)key; }                              // 13
    virtual void onKeyUp(int key) { (void)key; }                                // 14
    virtual void onPointerMove(const PointerEvent &pointer) { (void)pointer; }  // 15
    virtual void onPointerDown(const PointerEvent &pointer) { (void)pointer; }  // 16
    virtual void onPointerUp(const PointerEvent &pointer) { (void)pointer; }    // 17

    // States live for the whole run; the destructor exists for tests and
    // tools that build short-lived states. It frees the GUI tree and the space.
    virtual ~GameState();

    GameState(const GameState &) = delete;
    GameState &operator=(const GameState &) = delete;

    // GUI tree and routing state
    GenericElement *guiRoot() const { return guiRoot_; }
    GenericElement *pointerElement() const { return pointerElement_; }
    GenericElement *hoverElement() const { return hoverElement_; }
    GenericElement *focusElement() const { return focusElement_; }
    void setFocusElement(GenericElement *element) { focusElement_ = element; }
    GenericElement *overlay() const { return overlay_; }
    void setOverlay(GenericElement *element) { overlay_ = element; }
    bool overlayActive() const { return overlayActive_; }
    void setOverlayActive(bool active) { overlayActive_ = active; }
    bool pointerCaptured() const { return pointerCaptured_; }
    // Escape presses the first of these buttons that is shown and takes
    // input (the screen's Back, Cancel or Exit), in the order they were added;
    // while a dialog is up, Enter presses its first button and Escape its
    // last. Up to kBackButtons; null is ignored.
    void addBackButton(GenericElement *button);
    // The part of the GUI whose buttons the arrow keys walk (Enter or Space
    // presses the one they reached); null leaves the arrows to the state.
    // While a dialog is up its buttons are walked instead. Setting another
    // scope drops the focus.
    void setKeyScope(GenericElement *scope);
    GenericElement *keyScope() const { return keyScope_; }
    // A list in the scope that Up and Down move the selection of; Left and
    // Right then walk the buttons. Null: none.
    void setKeyList(GList *list) { keyList_ = list; }
    GenericElement *keyFocus() const override { return keyFocus_; }
    void setKeyFocus(GenericElement *element) { keyFocus_ = element; }
    // Clears the capture, the hover element and the focus element.
    void resetPointerState();

    // Own resources
    AnimPool &animPool() { return animPool_; }
    cpSpace *space() const { return space_; }
    RObject2D *node() const { return node_; }

    // Text bindings: ignored when tag or target is missing or the tag is empty.
    // A target follows one tag; binding it again moves it to the new tag.
    void bindText(const char *tag, std::string *target);
    // Rewrites every bound text from the current language.
    void refreshTexts();
    const std::vector<TextBinding> &textBindings() const { return textBindings_; }

    // One-time initialisation: create() and readSettings(), exactly once.
    void initialiseOnce();
    bool initialised() const { return initialised_; }

    // Event queue. Posting is safe from any thread (the StateManager's one
    // mutex guards every queue); delivery runs on the main thread.
    // Returns false (and logs) when the queue is full.
    bool pushEvent(const GSEvent &event);
    // Delivers the queued events in order, also those posted while
    // delivering (main thread).
    void deliverEvents(bool isCurrent);
    int eventCount() const;
    void clearEvents();

    // Input routing from the StateManager (main thread).
    void routeKeyDown(int key);
    void routeKeyUp(int key);
    void routePointerDown(const PointerEvent &pointer);
    void routePointerUp(const PointerEvent &pointer);
    void routePointerMove(const PointerEvent &pointer);
    // The element under the pointer (overlay first when active); never the
    // root or the overlay itself; null when none.
    GenericElement *elementAt(float x, float y) const;

    // One logic step of the current state: size the GUI root to the logical
    // screen, step the GUI, the state's own slots and update().
    void stepState(float screenWidth, float screenHeight);
    // draw(), then the GUI root, then the overlay when set.
    void drawState();

private:
    AnimPool animPool_;                               // slots private to this state
    bool initialised_ = false;                        // create()/readSettings() have run
    bool pointerCaptured_ = false;                    // moves go to the pressed element
    GenericElement *guiRoot_ = nullptr;               // root element "gui", 800 x 480
    GenericElement *pointerElement_ = nullptr;        // child of the root
    GenericElement *hoverElement_ = nullptr;          // element under the pointer, or null
    GenericElement *focusElement_ = nullptr;          // receives keys, or null
    GenericElement *overlay_ = nullptr;               // drawn above the root (dialogs), may be null
    bool overlayActive_ = false;                      // only the overlay is hit-tested
    GenericElement *backButtons_[kBackButtons] = {};  // pressed by Escape, first shown wins
    bool routeDialogKey(int key);                     // Escape / Enter for dialogs and Back; true when taken
    GenericElement *keyScope_ = nullptr;              // walked by the arrow keys, or null
    GenericElement *keyFocus_ = nullptr;              // reached by the arrow keys; compared only
    GList *keyList_ = nullptr;                        // stepped by Up and Down, or null
    bool routeFocusKey(int key);                      // arrows, Enter and Space; true when taken
    GenericElement *walkedScope() const;              // the dialog while one is up, else the key scope
    void keepKeyFocus();                              // moves a focus that lost its button to the first one
    cpSpace *space_ = nullptr;                        // physics space, 10 iterations
    RObject2D *node_ = nullptr;                       // plain node for the state's own use
    std::vector<TextBinding> textBindings_;           // captions that follow the language
    GSEvent events_[kEventQueueSize];                 // queued events
    bool handled_[kEventQueueSize];                   // delivered in the running pass
    int eventCount_ = 0;                              // 0..32, guarded by the manager's mutex
    bool delivering_ = false;                         // a delivery pass for this state is running

    // The key focus if it is among the scope's widgets, else null; *first
    // (when asked) the scope's first widget.
    GenericElement *keyFocusIn(GenericElement *scope, GenericElement **first) const;
    void pressKeyFocus(GenericElement *element);  // Enter or Space on it
};
