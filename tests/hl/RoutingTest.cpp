#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <string>
#include <vector>

#include "HlTestUtil.h"
#include "app/StateManager.h"
#include "gui/GenericElement.h"
#include "platform/Input.h"

namespace {

std::vector<std::string> gCalls;  // element and state calls, in order

// An element that records the routing calls it gets.
class ProbeElement : public GenericElement {
public:
    ProbeElement(GameState *owner, const char *tag, float px, float py, float w, float h)
        : GenericElement(owner), tag_(tag)
    {
        x = px;
        y = py;
        width = w;
        height = h;
        interactive = true;
    }
    bool wantsFocus(const PointerEvent &) override { return takesFocus; }
    void keyDown(int key) override { gCalls.push_back(tag_ + ".keyDown" + std::to_string(key)); }
    void keyUp(int key) override { gCalls.push_back(tag_ + ".keyUp" + std::to_string(key)); }
    void pointerMove(const PointerEvent &) override { gCalls.push_back(tag_ + ".move"); }
    void pointerDown(const PointerEvent &) override { gCalls.push_back(tag_ + ".down"); }
    void pointerUp(const PointerEvent &) override { gCalls.push_back(tag_ + ".up"); }
    void setHover(bool hover) override { gCalls.push_back(tag_ + (hover ? ".hover" : ".unhover")); }
    bool takesFocus = false;

private:
    std::string tag_;
};

class ProbeState : public RecordingState {
public:
    explicit ProbeState(const char *n) : RecordingState(n) {}
    void onKeyDown(int key) override { gCalls.push_back("state.keyDown" + std::to_string(key)); }
    void onKeyUp(int key) override { gCalls.push_back("state.keyUp" + std::to_string(key)); }
    void onPointerMove(const PointerEvent &) override { gCalls.push_back("state.move"); }
    void onPointerDown(const PointerEvent &) override { gCalls.push_back("state.down"); }
    void onPointerUp(const PointerEvent &) override { gCalls.push_back("state.up"); }
};

// Screen: buttons A (100,100) and B (300,100) 100 x 50, an input box C at
// (100,300), a draggable D at (500,300), a non-interactive label L at
// (600,50), and a panel P at (200,200) 400 x 200 used as the overlay, with
// its own button O at (20,20) inside it (screen 220..320, 220..270).
class Routing : public ::testing::Test {
protected:
    void SetUp() override
    {
        shutdownStateManager();
        initStateManager();
        setTransitionsEnabled(false);
        initInput(800, 480);
        state = new ProbeState("routing-state");
        GenericElement *root = state->guiRoot();
        a = add(root, new ProbeElement(state, "A", 100, 100, 100, 50));
        b = add(root, new ProbeElement(state, "B", 300, 100, 100, 50));
        c = add(root, new ProbeElement(state, "C", 100, 300, 100, 50));
        c->takesFocus = true;
        d = add(root, new ProbeElement(state, "D", 500, 300, 100, 50));
        d->draggable = true;
        label = add(root, new ProbeElement(state, "L", 600, 50, 100, 30));
        label->interactive = false;
        panel = new ProbeElement(state, "P", 200, 200, 400, 200);
        panel->interactive = false;
        o = new ProbeElement(state, "O", 20, 20, 100, 50);
        panel->addChild(o);
        registerState(state);
        switchTo(state, kSlideNone);
        gCalls.clear();
    }
    void TearDown() override
    {
        shutdownStateManager();
        delete panel;
        delete state;
    }
    ProbeElement *add(GenericElement *parent, ProbeElement *e)
    {
        parent->addChild(e);
        return e;
    }
    // Moves the pointer the way SDL reports it.
    void moveTo(int px, int py)
    {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = (Uint16)px;
        e.motion.y = (Uint16)py;
        injectEvent(e);
    }
    void button(bool down, int which = 1)
    {
        SDL_Event e = {};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = (Uint8)which;
        injectEvent(e);
    }
    void key(bool down, int code)
    {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = (SDLKey)code;
        injectEvent(e);
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> calls = gCalls;
        gCalls.clear();
        return calls;
    }

    ProbeState *state = nullptr;
    ProbeElement *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *label = nullptr;
    ProbeElement *panel = nullptr, *o = nullptr;
};

typedef std::vector<std::string> Calls;

}  // namespace

TEST_F(Routing, HoverMovesOffTheOldElementBeforeOntoTheNew)
{
    moveTo(150, 120);
    EXPECT_EQ(take(), (Calls{"A.hover", "A.move"}));
    moveTo(160, 125);
    EXPECT_EQ(take(), (Calls{"A.move"}));
    moveTo(300, 150);  // on B's left and bottom edges: edges count
    EXPECT_EQ(take(), (Calls{"A.unhover", "B.hover", "B.move"}));
    moveTo(10, 10);
    EXPECT_EQ(take(), (Calls{"B.unhover", "state.move"}));
    EXPECT_EQ(state->hoverElement(), nullptr);
}

TEST_F(Routing, PressAndReleaseGoToTheElementUnderThePointer)
{
    moveTo(150, 120);
    take();
    button(true);
    EXPECT_FALSE(state->pointerCaptured());  // A is not draggable: moves still hit-test
    button(false);
    EXPECT_EQ(take(), (Calls{"A.down", "A.up"}));
    EXPECT_EQ(state->focusElement(), nullptr);
    EXPECT_FALSE(state->pointerCaptured());

    moveTo(650, 60);  // the label: hovered, but presses do nothing
    take();
    button(true);
    button(false);
    EXPECT_TRUE(take().empty());

    moveTo(10, 400);
    take();
    button(true);
    button(false);
    EXPECT_EQ(take(), (Calls{"state.down", "state.up"}));
}

TEST_F(Routing, FocusOnlyForElementsThatWantIt)
{
    moveTo(150, 320);
    button(true);
    button(false);
    EXPECT_EQ(state->focusElement(), c);
    take();
    key(true, 97);
    key(false, 97);
    EXPECT_EQ(take(), (Calls{"C.keyDown97", "C.keyUp97"}));

    // Releasing on an element that does not want focus clears it.
    moveTo(150, 120);
    button(true);
    button(false);
    EXPECT_EQ(state->focusElement(), nullptr);
    take();
    key(true, 97);
    EXPECT_EQ(take(), (Calls{"state.keyDown97"}));

    // A press on empty space clears the focus too.
    moveTo(150, 320);
    button(true);
    button(false);
    ASSERT_EQ(state->focusElement(), c);
    moveTo(10, 10);
    button(true);
    EXPECT_EQ(state->focusElement(), nullptr);
}

TEST_F(Routing, DragsStayCapturedUntilRelease)
{
    moveTo(550, 320);
    button(true);
    EXPECT_TRUE(state->pointerCaptured());
    take();
    moveTo(150, 120);  // over A, but D keeps the pointer
    moveTo(10, 10);
    EXPECT_EQ(take(), (Calls{"D.move", "D.move"}));
    button(false);
    EXPECT_EQ(take(), (Calls{"D.up"}));
    EXPECT_FALSE(state->pointerCaptured());
    moveTo(150, 120);
    EXPECT_EQ(take(), (Calls{"D.unhover", "A.hover", "A.move"}));

    // A press on empty space captures for the state: buttons are not hovered.
    moveTo(10, 10);
    button(true);
    take();
    moveTo(150, 120);
    EXPECT_EQ(take(), (Calls{"state.move"}));
    button(false);
    EXPECT_EQ(take(), (Calls{"state.up"}));
}

TEST_F(Routing, ActiveOverlayTakesEveryHitTest)
{
    state->setOverlay(panel);
    state->setOverlayActive(true);
    moveTo(150, 120);  // A lies outside the overlay
    EXPECT_EQ(take(), (Calls{"state.move"}));
    moveTo(230, 230);
    EXPECT_EQ(take(), (Calls{"O.hover", "O.move"}));
    moveTo(500, 350);  // inside the panel but on no child: the overlay itself never counts
    EXPECT_EQ(take(), (Calls{"O.unhover", "state.move"}));
    state->setOverlayActive(false);
    moveTo(150, 120);
    EXPECT_EQ(take(), (Calls{"A.hover", "A.move"}));
}

TEST_F(Routing, HiddenAndTransparentElementsAreNotHit)
{
    a->visible = false;
    moveTo(150, 120);
    EXPECT_EQ(take(), (Calls{"state.move"}));
    a->visible = true;
    a->alpha = 0.0f;
    moveTo(151, 120);
    EXPECT_EQ(take(), (Calls{"state.move"}));
}

TEST_F(Routing, ReleasesFollowThePressAcrossASwitch)
{
    ProbeState other("other-state");
    registerState(&other);
    key(true, 120);
    moveTo(10, 10);
    button(true);
    switchTo(&other, kSlideNone);
    take();
    key(false, 120);
    button(false);
    // Neither state sees a release whose press went to the first state.
    EXPECT_TRUE(take().empty());
    switchTo(state, kSlideNone);
}

TEST_F(Routing, DeveloperKeysActOnReleaseWhateverTheState)
{
    ProbeState other("other-state");
    registerState(&other);
    key(true, kKeyPause);
    switchTo(&other, kSlideNone);
    key(false, kKeyPause);
    EXPECT_FALSE(isPaused());  // the pause key is off unless enabled
    setPauseKeyEnabled(true);
    key(false, kKeyPause);
    EXPECT_TRUE(isPaused());
    key(false, kKeyPause);
    EXPECT_FALSE(isPaused());
    ASSERT_TRUE(isRunning());
    key(false, kKeyQuit);
    EXPECT_FALSE(isRunning());
    setRunning(true);
    switchTo(state, kSlideNone);
}
