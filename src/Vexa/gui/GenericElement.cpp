/*
 * Base behaviour shared by all widgets: each of the three draw passes starts with passStart, which
 * culls the element and its whole subtree and passes the screen position and multiplied alpha down
 * to the children. Pointer handlers keep pressed, dragging and holding consistent so that an
 * element activates once, on press or on release, and never at the end of a drag or during a
 * show/hide slide. Colour flashes and slides run on animation slots taken from the owner's pool.
 * report routes events to the parent or the owner, and findElementAt resolves the topmost element
 * under a point.
 */
#include "gui/GenericElement.h"

#include <algorithm>

#include "gui/GuiOwner.h"
#include "gui/GuiSkin.h"
#include "platform/AnimSlot.h"
#include "render/Font.h"
#include "render/ResourceQueue.h"

namespace {
const Colour kWhite = {1, 1, 1};
}

void animateTo(AnimSlot *slot, Colour *colour, const Colour &target, float speed)
{
    if (!slot) return;
    // The three pointers pair with the three targets by position, red, green, then blue.
    float *const targets[3] = {&colour->r, &colour->g, &colour->b};
    const float to[3] = {target.r, target.g, target.b};
    startSlot(slot, 3, targets, to, speed, kAnimOnce, false);
}

GenericElement *asElement(RObject2D *node) { return dynamic_cast<GenericElement *>(node); }

GenericElement::GenericElement(GuiOwner *ownerState)
    : skin(nullptr), fillCentre(false), interactive(false), visible(true), isStatic(false), hovered(false),
      draggable(false), snapBack(false), owner(ownerState), colourSlot(nullptr), showHideSlot(nullptr), id(0), grabX(0),
      grabY(0), dragStartX(0), dragStartY(0), dragDeltaX(0), dragDeltaY(0), shownX(0), shownY(0), hasShowHide(false),
      hidden(false), pressed(false), icon(nullptr), iconScale(0), showHideSpeed(0.1f), holding(false),
      iconAsQuad(false), hiddenX(0), hiddenY(0), reportToParent(false), dragX(false), dragY(false), clampX(false),
      clampY(false), dragging(false), textSize(0.75f * skinDefaultTextSize()), dragMinX(0), dragMinY(0), dragMaxX(0),
      dragMaxY(0), normalColour(skinControlColour()), hoverColour(skinHoverColour()), textColour(skinTextColour()),
      activateColour(skinActivateColour()), disabledColour(skinDisabledColour())
{
    colour = normalColour;
    // Without an owner, or with a full pool, colourSlot stays null and every colour animation is
    // skipped.
    if (owner) colourSlot = allocSlot(owner->animPool());
}

GenericElement::~GenericElement()
{
    // Slots go back to the owner's pool so a rebuilt GUI can use them again.
    freeSlot(colourSlot);
    freeSlot(showHideSlot);
}

bool GenericElement::passStart(float ox, float oy, float inherited, float *sx, float *sy, float *a) const
{
    if (!visible) return false;
    *sx = ox + x;
    *sy = oy + y;
    const Viewport *view = currentViewport();
    // The test uses only the element's own rectangle: with width 100, sx -120 is culled and sx -90
    // is drawn. Children lying outside that rectangle are culled along with it.
    if (*sx > view->logicalWidth || *sy > view->logicalHeight || *sx < -width || *sy < -height) return false;
    *a = alpha * inherited;
    return true;
}

void GenericElement::draw()
{
    if (!visible) return;
    setBlendMode(Alpha);
    // Each pass starts at origin (0, 0) with alpha 1, so this element's own x and y place the
    // tree.
    drawSkin(0, 0, 1);
    // Filled frames leave the blend mode opaque; icons and glyphs need blending.
    setBlendMode(Alpha);
    drawIcon(0, 0, 1);
    setBlendMode(Alpha);
    drawText(0, 0, 1);
}

bool GenericElement::wantsFocus(const PointerEvent &) { return false; }

void GenericElement::drawSkin(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    if (skin) drawFrame(skin, sx, sy, width, height, fillCentre, colour, a);
    skinChildren(sx, sy, a);
}

void GenericElement::drawFocusRing(float sx, float sy, float a) const
{
    // Four bars just outside the element's edges.
    const float t = 3;
    const Colour ring = skinFocusColour();
    setBlendMode(Alpha);
    // The top and bottom bars are 2·t wider than the element so they cover the corners; the side
    // bars span only the height.
    drawQuad(nullptr, sx - t, sy - t, width + 2 * t, t, &ring, a);
    drawQuad(nullptr, sx - t, sy + height, width + 2 * t, t, &ring, a);
    drawQuad(nullptr, sx - t, sy, t, height, &ring, a);
    drawQuad(nullptr, sx + width, sy, t, height, &ring, a);
}

void GenericElement::skinChildren(float sx, float sy, float a)
{
    // The ring is drawn before the children's frames, in the skin pass only.
    if (owner && owner->keyFocus() == this) drawFocusRing(sx, sy, a);
    for (RObject2D *child : children)
        if (GenericElement *e = asElement(child)) e->drawSkin(sx, sy, a);
}

void GenericElement::textChildren(float sx, float sy, float a)
{
    for (RObject2D *child : children)
        if (GenericElement *e = asElement(child)) e->drawText(sx, sy, a);
}

void GenericElement::iconChildren(float sx, float sy, float a)
{
    for (RObject2D *child : children)
        if (GenericElement *e = asElement(child)) e->drawIcon(sx, sy, a);
}

void GenericElement::drawText(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    if (!text.empty())
        drawTextCentred(defaultFont(), text.c_str(), sx + width / 2, sy + height / 2 - 0.3f * textSize, textSize, 1, 1,
                        1, a);
    textChildren(sx, sy, a);
}

void GenericElement::update()
{
    // Index loop: an update may attach or detach elements.
    for (size_t i = 0; i < children.size(); i++)
        if (GenericElement *e = asElement(children[i])) e->update();
}

void GenericElement::drawIcon(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    drawOwnIcon(sx, sy, a);
    iconChildren(sx, sy, a);
}

void GenericElement::drawOwnIcon(float sx, float sy, float a)
{
    if (!icon) return;
    // For the stretched form, width 100 and scale 0.5 give a 50-wide quad inset by 25. The centred
    // form uses radius min(width, height)/2·s and a white tint.
    const float s = iconScale > 0 ? iconScale : 1;
    if (iconAsQuad)
        drawQuad(icon, sx + width * (1 - s) / 2, sy + height * (1 - s) / 2, width * s, height * s, &textColour, a);
    else
        drawCentred(icon, sx + width / 2, sy + height / 2, std::min(width, height) / 2 * s, 0, &kWhite, a);
}

void GenericElement::uncheck() {}
void GenericElement::keyDown(int) {}
void GenericElement::keyUp(int) {}

void GenericElement::pointerMove(const PointerEvent &pointer)
{
    if (!pressed || !draggable) return;
    // The first move after a press records the start and the grab offset and does not move the
    // element, so the element keeps its place under the pointer.
    if (!dragging) {
        dragStartX = x;
        dragStartY = y;
        dragging = true;
        grabX = pointer.fx - x;
        grabY = pointer.fy - y;
        dragDeltaX = dragDeltaY = 0;
        return;
    }
    float nx = dragX ? pointer.fx - grabX : x;
    float ny = dragY ? pointer.fy - grabY : y;
    // The clamp keeps the whole element inside the bounds: with dragMinX 0, dragMaxX 200 and width
    // 50, nx stays in 0..150.
    if (clampX) nx = std::max(dragMinX, std::min(nx, dragMaxX - width));
    if (clampY) ny = std::max(dragMinY, std::min(ny, dragMaxY - height));
    dragDeltaX = nx - x;
    dragDeltaY = ny - y;
    setPosition(nx, ny);
}

void GenericElement::resetInput()
{
    pressed = false;
    hovered = false;
    for (RObject2D *child : children)
        if (GenericElement *e = asElement(child)) e->resetInput();
}

void GenericElement::pointerDown(const PointerEvent &pointer)
{
    if (pointer.button != kPointerLeft) return;
    pressed = true;
    // A holding element activates here on press; pointerUp then only fades it back.
    if (holding && !dragging && !isSliding()) activate();
}

void GenericElement::setHover(bool hover)
{
    // Static elements keep their colour but still track hovered.
    if (!isStatic) animateColour(hover ? hoverColour : normalColour, 0.1f);
    hovered = hover;
}

void GenericElement::childNotice(const GuiEvent &) {}
void GenericElement::childEvent(const GuiEvent &) {}

void GenericElement::activate()
{
    if (!interactive) return;
    // A hover fade still running would overwrite the flash.
    stopSlot(colourSlot);
    colour = activateColour;
    // Holding elements keep the activation colour until pointerUp fades them back.
    if (!holding) animateColour(restColour(), 0.05f);
}

void GenericElement::pointerUp(const PointerEvent &pointer)
{
    if (pointer.button != kPointerLeft) return;
    // A drag never activates: releasing only ends it, returning to the start when snapBack is set.
    if (dragging) {
        if (snapBack) setPosition(dragStartX, dragStartY);
    } else if (!isSliding()) {
        if (holding)
            animateColour(restColour(), 0.05f);
        else
            activate();
    }
    // Dragging and pressed are cleared whichever branch ran.
    dragging = false;
    pressed = false;
}

void GenericElement::report(int kind, int row, bool checked)
{
    GuiEvent event = {this, id, kind, row, checked};
    GenericElement *up = parentElement();
    if (reportToParent && up)
        up->childEvent(event);
    else if (owner)
        owner->onGuiEvent(event);
    // The sound plays whether or not anyone received the event.
    playActivateSound();
}

void GenericElement::animateColour(const Colour &target, float speed) { animateTo(colourSlot, &colour, target, speed); }

const Colour &GenericElement::restColour() const { return hovered && !isStatic ? hoverColour : normalColour; }

void GenericElement::setHideOffset(float dx, float dy)
{
    // The slot is taken only on the first call. Because the present position becomes the shown
    // one, the call has to come after the element has been placed.
    if (!showHideSlot && owner) showHideSlot = allocSlot(owner->animPool());
    hasShowHide = true;
    shownX = x;
    shownY = y;
    hiddenX = x + dx;
    hiddenY = y + dy;
}

void GenericElement::show()
{
    if (!hasShowHide) return;
    hidden = false;
    // Does nothing when there is no hide offset; otherwise the slide eases from the present
    // position toward the shown position.
    startEase2(showHideSlot, &x, shownX, shownY, showHideSpeed);
}

void GenericElement::hide()
{
    if (!hasShowHide) return;
    hidden = true;
    startEase2(showHideSlot, &x, hiddenX, hiddenY, showHideSpeed);
}

void GenericElement::jumpToHidden()
{
    hidden = true;
    // Stopping the slot first keeps a running slide from moving the element away from the hidden
    // position.
    stopSlot(showHideSlot);
    setPosition(hiddenX, hiddenY);
}

bool GenericElement::isSliding() const { return showHideSlot && isSlotRunning(showHideSlot); }

float GenericElement::screenX() const
{
    float sx = x;
    // Every ancestor node counts, whether or not it is an element.
    for (const RObject2D *p = parent; p; p = p->parent) sx += p->x;
    return sx;
}

float GenericElement::screenY() const
{
    float sy = y;
    for (const RObject2D *p = parent; p; p = p->parent) sy += p->y;
    return sy;
}

GenericElement *GenericElement::parentElement() const { return parent ? asElement(parent) : nullptr; }

GenericElement *findElementAt(GenericElement *element, float px, float py)
{
    // Interactivity is not checked, so a non-interactive element can still be returned and stop
    // the search.
    if (!element || !element->visible || element->alpha == 0) return nullptr;
    if (px < element->x || px > element->x + element->width || py < element->y || py > element->y + element->height)
        return nullptr;
    const float lx = px - element->x, ly = py - element->y;
    // Children are tried from last to first, so the one drawn last (on top) wins where children
    // overlap.
    for (size_t i = element->children.size(); i-- > 0;)
        if (GenericElement *hit = findElementAt(asElement(element->children[i]), lx, ly)) return hit;
    return element;
}
