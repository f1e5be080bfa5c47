// The element side of input routing, driven through the state manager's
// entry points with real widgets: hover order, press and release, holding
// buttons, focus, captured drags and hit testing.
#include <gtest/gtest.h>

#include <cmath>

#include "GuiTestUtil.h"
#include "gui/GButton.h"
#include "gui/GInputBox.h"
#include "gui/GPanel.h"
#include "gui/GuiSkin.h"
#include "platform/AnimSlot.h"
#include "render/Renderer.h"
#include "render/Texture.h"

namespace {

std::vector<std::string> gHovers;

// A button that notes hover changes before doing the usual work.
class HoverButton : public GButton {
public:
    // The base is constructed before tag_ is set, so tag_ only gets its value after GButton's
    // constructor returns.
    HoverButton(GameState *owner, const char *tag) : GButton(owner), tag_(tag) {}
    // The tag is logged before the base call, so gHovers keeps the exact order in which routing
    // calls setHover. For example, a move from A to B records "A+", "A-", "B+".
    void setHover(bool hover) override
    {
        gHovers.push_back(tag_ + (hover ? "+" : "-"));
        GButton::setHover(hover);
    }

private:
    std::string tag_;
};

// Colours are floats that animation steps drive towards a target, so the channels are compared
// with a 1e-4 tolerance rather than for equality. Alpha is not compared.
bool sameColour(const Colour &a, const Colour &b)
{
    return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f;
}

// The two buttons come from add's default 100x50 size. A covers x 100..200, y 100..150 and B
// covers x 300..400, so a point such as (150, 120) is inside A.
class Routing : public ::testing::Test {
protected:
    Routing() : current_(&state)
    {
        // gHovers is global, so it is cleared here; otherwise a test would see entries left by the
        // test before it.
        gHovers.clear();
        a = add(new HoverButton(&state, "A"), 100, 100);
        b = add(new HoverButton(&state, "B"), 300, 100);
        a->id = 7;
        b->id = 8;
    }
    // The destructor body runs before current_ is destroyed, so the edited input box is cleared
    // while the state manager is still up.
    ~Routing() override { setEditedInputBox(nullptr); }

    template <class T> T *add(T *e, float x, float y, float w = 100, float h = 50)
    {
        e->setPosition(x, y);
        e->setSize(w, h);
        state.guiRoot()->addChild(e);
        return e;
    }
    // Each step advances every slot in the state's animation pool once. Tests use 40 or 60 steps
    // so that colour fades have finished before colours are compared.
    void steps(int n)
    {
        for (int i = 0; i < n; i++) stepSlots(state.animPool());
    }

    EventState state;
    CurrentState current_;
    GButton *a;
    GButton *b;
};

TEST_F(Routing, MovingBetweenButtonsUnhoversTheFirstBeforeHoveringTheSecond)
{
    // A third argument of 0 means no button is held, so these moves only change the hover.
    statePointerMove(pointerAt(150, 120, 0));
    statePointerMove(pointerAt(350, 120, 0));
    EXPECT_EQ(gHovers, (std::vector<std::string>{"A+", "A-", "B+"}));
    steps(40);
    EXPECT_TRUE(sameColour(a->colour, a->normalColour));
    EXPECT_TRUE(sameColour(b->colour, b->hoverColour));
    EXPECT_FALSE(a->hovered);
    EXPECT_TRUE(b->hovered);
}

TEST_F(Routing, TapReportsToTheOwnerAndAReleaseOnNothingGoesToTheState)
{
    // (150, 120) lies inside A, so move, press and release all land on it.
    tap(150, 120);
    ASSERT_EQ(state.events.size(), 1u);
    EXPECT_EQ(state.events[0].sender, a);
    EXPECT_EQ(state.events[0].id, 7);
    EXPECT_EQ(state.events[0].kind, kGuiActivated);
    // No steps have run yet, so A still shows the flash that was set at activation.
    EXPECT_TRUE(sameColour(a->colour, a->activateColour)) << "activation flashes the activate colour";
    EXPECT_FALSE(a->pressed);

    // (600, 400) misses both buttons, so the release reaches the state's own onPointerUp and no
    // GUI event is added.
    tap(600, 400);
    EXPECT_EQ(state.events.size(), 1u);
    EXPECT_EQ(state.stateUps, 1);
}

TEST_F(Routing, HoldingButtonActivatesOnPressAndOnlyFadesOnRelease)
{
    // With holding set, the event arrives on the press, not the release. The release then only
    // starts the fade back to hover.
    a->holding = true;
    statePointerMove(pointerAt(150, 120, 0));
    statePointerDown(pointerAt(150, 120));
    ASSERT_EQ(state.events.size(), 1u);
    steps(60);
    EXPECT_TRUE(sameColour(a->colour, a->activateColour)) << "a held button keeps the flash while pressed";
    statePointerUp(pointerAt(150, 120));
    EXPECT_EQ(state.events.size(), 1u);
    steps(60);
    EXPECT_TRUE(sameColour(a->colour, a->hoverColour));
}

TEST_F(Routing, OnlyInputBoxesTakeTheFocusAndReceiveKeys)
{
    // The box covers x 100..325, y 300..375, so the tap at (150, 330) hits it.
    GInputBox *box = add(new GInputBox(&state), 100, 300, 225, 75);
    tap(150, 330);
    EXPECT_EQ(state.focusElement(), box);
    stateKeyDown('h');
    stateKeyUp('h');
    stateKeyDown('i');
    EXPECT_EQ(box->text, "hi");

    // Tapping a button clears the focus, so later keys reach no box.
    tap(150, 120);
    EXPECT_EQ(state.focusElement(), nullptr);
    stateKeyDown('x');
    EXPECT_EQ(box->text, "hi");
}

struct DragCase {
    bool snapBack;
    bool clamp;
    float endX, endY;  // where the element rests after the release
};

// The fixture and its buttons come from Routing; each DragCase supplies the snap and clamp
// settings.
class Dragging : public Routing, public ::testing::WithParamInterface<DragCase> {};

TEST_P(Dragging, CapturedDragFollowsThePointerAndSnapsBackWhenAsked)
{
    const DragCase c = GetParam();
    // The panel covers 500..600 by 300..350, and its drag bounds are 400..700 by 250..400.
    GPanel *d = add(new GPanel(&state), 500, 300, 100, 50);
    d->interactive = d->draggable = d->dragX = d->dragY = true;
    d->snapBack = c.snapBack;
    d->clampX = d->clampY = c.clamp;
    d->dragMinX = 400;
    d->dragMinY = 250;
    d->dragMaxX = 700;
    d->dragMaxY = 400;

    statePointerMove(pointerAt(510, 310, 0));
    statePointerDown(pointerAt(510, 310));
    ASSERT_TRUE(state.pointerCaptured());
    statePointerMove(pointerAt(520, 320, kPointerLeft));  // starts the drag: grab offset (20, 20)
    statePointerMove(pointerAt(780, 460, kPointerLeft));  // far outside the element: still captured
    EXPECT_TRUE(d->dragging);
    EXPECT_EQ(state.hoverElement(), d);
    // With the grab offset (20, 20), the pointer at (780, 460) puts the panel at (760, 440).
    // Clamping keeps its far edges inside the bounds: 700 - 100 = 600 and 400 - 50 = 350.
    if (c.clamp) {
        EXPECT_FLOAT_EQ(d->x, 600);  // max x - width
        EXPECT_FLOAT_EQ(d->y, 350);  // max y - height
    } else {
        EXPECT_FLOAT_EQ(d->x, 760);
        EXPECT_FLOAT_EQ(d->y, 440);
    }
    // With snapBack the panel returns to its start (500, 300). Otherwise it stays where the drag
    // left it, clamped or not.
    statePointerUp(pointerAt(780, 460));
    EXPECT_FALSE(d->dragging);
    EXPECT_FALSE(state.pointerCaptured());
    EXPECT_FLOAT_EQ(d->x, c.endX);
    EXPECT_FLOAT_EQ(d->y, c.endY);
}

INSTANTIATE_TEST_SUITE_P(Cases, Dragging,
                         ::testing::Values(DragCase{true, false, 500, 300}, DragCase{false, false, 760, 440},
                                           DragCase{false, true, 600, 350}));

// The panel spans 100..300 by 100..200. Inner is placed relative to the panel, so it spans
// 110..160 by 110..130. The probes show that a point on an edge hits, and half a pixel past an
// edge does not.
TEST(HitTest, EdgesCountAndHiddenOrTransparentSubtreesAreNeverHit)
{
    EventState s;
    GPanel *p = new GPanel(&s);
    p->setPosition(100, 100);
    p->setSize(200, 100);
    GButton *inner = new GButton(&s);
    inner->setPosition(10, 10);
    inner->setSize(50, 20);
    p->addChild(inner);
    s.guiRoot()->addChild(p);

    struct Probe {
        float x, y;
        GenericElement *expected;
    } probes[] = {
        {300, 200, p},  // bottom-right corner of the panel
        {100, 100, p},  // top-left corner
        {300.5f, 150, s.guiRoot()},
        {160, 130, inner},  // inner's bottom-right corner (110 + 50, 110 + 20)
        {160.5f, 130, p},
    };
    for (const Probe &probe : probes)
        EXPECT_EQ(findElementAt(s.guiRoot(), probe.x, probe.y), probe.expected) << probe.x << "," << probe.y;

    // Both checks use (120, 115), a point inside inner. Hiding the panel, or setting its alpha to
    // 0, drops the whole subtree and leaves only the root.
    p->visible = false;
    EXPECT_EQ(findElementAt(s.guiRoot(), 120, 115), s.guiRoot());
    p->visible = true;
    p->alpha = 0;
    EXPECT_EQ(findElementAt(s.guiRoot(), 120, 115), s.guiRoot());
}

TEST(ColourSlots, TheElementBeyondThePoolLogsAndStillDraws)
{
    LogCapture log;
    EventState s;  // the root and the pointer element hold two slots
    std::vector<GenericElement *> made;
    // The root and the pointer element already hold two slots, so kAnimPoolSize - 2 more elements
    // fill the pool exactly without a log line.
    for (int i = 0; i < kAnimPoolSize - 2; i++) made.push_back(new GenericElement(&s));
    EXPECT_EQ(log.count("AnimSlot overload!"), 0);
    GenericElement *extra = new GenericElement(&s);
    EXPECT_EQ(log.count("AnimSlot overload!"), 1);
    EXPECT_EQ(extra->colourSlot, nullptr);

    // The icon's texture coordinates are set so the draw has something to emit. The element
    // without a slot is expected to produce exactly six vertices.
    Texture icon = {};
    icon.width = icon.height = 32;
    icon.u[2] = icon.u[3] = icon.v[1] = icon.v[2] = 1;
    extra->icon = &icon;
    extra->setHover(true);  // no slot: nothing animates, nothing breaks
    setRendererHeadless(true);
    beginFrame();
    extra->draw();
    EXPECT_EQ(frameStats().vertices, 6);
    endFrame();
    delete extra;
    for (GenericElement *e : made) delete e;
}

}  // namespace
