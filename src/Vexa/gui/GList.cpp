/*
 * A scrollable list of text rows, kept as two parallel vectors: items and itemColours.
 * scrollOffset is shared through pointers by the list, its scroll bar and a hidden scroller.
 * update recomputes the content height and scroll range each frame and clamps the offset. A tap
 * maps screen y to a row with rowAt, sets the selection and reports an activation or a double
 * click. drawSkin paints the selection bar, and drawText draws the visible rows inside a scissor,
 * each fitted by fitRow.
 */
#include "gui/GList.h"

#include <SDL/SDL.h>

#include <algorithm>

#include "gui/GScrollBar.h"
#include "gui/GScroller.h"
#include "gui/GuiSkin.h"
#include "render/Font.h"
#include "render/ResourceQueue.h"
#include "render/TextFit.h"

GList::GList(GuiOwner *owner)
    : GenericElement(owner), rowHeight(45), rowIconRoom(0), topPadding(15), scrollOffset(0), selected(-1), lastClick(0),
      doubleClickMs(300), clickedBefore(false)
{
    textSize = 41.25f;
    interactive = true;
    skin = skinPanelFrame();
    // The bar starts with a range of 0..0; update sets the real range each frame from maxScroll.
    scrollBar = new GScrollBar(owner, 0, 0, &scrollOffset, true, 0);
    scrollBar->arrowKeys = false;  // the keyboard picks rows instead
    scrollBar->reportToParent = true;
    // The scroller only carries the rows' scroll position: the list draws
    // the rows itself and takes every tap, so the scroller is never hit.
    scroller = new GScroller(owner);
    scroller->visible = false;
    scroller->boundScroll = &scrollOffset;
    // The step is copied once here, so changing rowHeight later does not change the scroller's
    // step.
    scroller->step = rowHeight;
    scroller->mode = 2;
    addChild(scrollBar);
    addChild(scroller);
    setSize(300, 225);
}

void GList::setSize(float w, float h)
{
    GenericElement::setSize(w, h);
    // The bar sits 55 in from the right edge and 15 from the top and bottom; this matches the 60
    // units the scissor and the selection bar leave free on the right.
    scrollBar->setPosition(w - 55, 15);
    scrollBar->setSize(20, h - 30);
    scroller->setSize(w, h);
}

// For example, 10 rows of 45 plus 2 x 15 padding is 480; with a height of 225 that gives 255. A
// list shorter than the view gives 0.
float GList::maxScroll() const { return std::max(0.0f, itemCount() * rowHeight + 2 * topPadding - height); }

// A red channel below 0 marks the row as drawn in the list's text colour.
void GList::addItem(const char *itemText) { addItem(itemText, Colour{-1.0f, 0.0f, 0.0f}); }

void GList::addItem(const char *itemText, const Colour &colour)
{
    // A null text is stored as an empty string, so item() returns null only for an out-of-range
    // row.
    items.push_back(itemText ? itemText : "");
    itemColours.push_back(colour);
}

void GList::clearItems()
{
    items.clear();
    itemColours.clear();
    selected = -1;
    scrollOffset = 0;
}

const char *GList::item(int row) const { return row >= 0 && row < itemCount() ? items[row].c_str() : nullptr; }

void GList::setSelection(int row) { selected = row >= 0 && row < itemCount() ? row : -1; }

int GList::rowAt(float pointerY) const
{
    // For example, with padding 15, rows of 45 and no scroll, a tap 80 below the top gives (80 -
    // 15) / 45 = 1.44, so row 1. The cast truncates toward zero, so a tap inside the top padding
    // maps to row 0.
    const int row = (int)((pointerY - screenY() - topPadding + scrollOffset) / rowHeight);
    return row < 0 || row >= itemCount() ? -1 : row;
}

bool GList::stepSelection(int delta)
{
    if (itemCount() == 0) return false;
    // From no selection this always goes to row 0, whatever delta is; otherwise it clamps, so row
    // 3 with delta -5 gives 0.
    selected = selected < 0 ? 0 : std::max(0, std::min(itemCount() - 1, selected + delta));
    scrollToRow(selected);
    // This reports the same kGuiActivated kind and row that a tap on the row would.
    report(kGuiActivated, selected);
    return true;
}

void GList::update()
{
    // The content height and range are refreshed every frame, so adding or removing items takes
    // effect without further calls.
    scroller->contentHeight = itemCount() * rowHeight + 2 * topPadding;
    scrollBar->setRange(0, maxScroll());
    // This pulls the offset back in range after items are removed or the list shrinks.
    scrollOffset = std::max(0.0f, std::min(scrollOffset, maxScroll()));
    GenericElement::update();
}

void GList::pointerDown(const PointerEvent &pointer)
{
    if (pointer.button == kPointerWheelUp || pointer.button == kPointerWheelDown) {
        // The content height is refreshed before handing the wheel event to the scroller, so it
        // scrolls against the current row count.
        scroller->contentHeight = itemCount() * rowHeight + 2 * topPadding;
        scroller->pointerDown(pointer);
        return;
    }
    if (pointer.button != kPointerLeft) return;
    pressed = true;
    const int row = rowAt(pointer.fy);
    const uint32_t now = SDL_GetTicks();
    // The unsigned subtraction stays correct across a tick wrap. The double click depends only on
    // time, so a second tap on a different row also counts.
    const int kind = clickedBefore && now - lastClick < doubleClickMs ? kGuiDoubleClick : kGuiActivated;
    lastClick = now;
    clickedBefore = true;
    // A tap below the last row sets the selection to -1 and reports -1.
    selected = row;
    report(kind, row);
}

void GList::drawSkin(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    drawFrame(skin, sx, sy, width, height, fillCentre, colour, a);
    if (selected >= 0) {
        // The bar's screen top; it is clipped to within half the padding of the frame edges, so a
        // partly scrolled-out row shows only its visible part.
        const float top = sy + topPadding + selected * rowHeight - scrollOffset;
        const float lo = std::max(top, sy + topPadding / 2);
        const float hi = std::min(top + rowHeight, sy + height - topPadding / 2);
        if (hi > lo) {
            const Colour bar = selectionBarColour(activateColour);
            setBlendMode(Alpha);
            drawQuad(nullptr, sx + 10, lo, width - 70, hi - lo, &bar, a);
        }
    }
    skinChildren(sx, sy, a);
}

void GList::drawText(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    // The first row that can be visible; for example, an offset of 100 with rows of 45 starts at
    // row 2.
    const int first = std::max(0, (int)(scrollOffset / rowHeight));
    // The right 60 units are left out so row text never runs under the scroll bar.
    pushScissor((int)sx, (int)(sy + topPadding / 2), (int)(width - 60), (int)(height - topPadding));
    for (int row = first; row < itemCount(); row++) {
        const float top = sy + topPadding + row * rowHeight - scrollOffset;
        // Rows are in order, so the first one starting below the bottom ends the loop.
        if (top > sy + height) break;
        // This guards against itemColours being shorter than items.
        const bool own = row < (int)itemColours.size() && itemColours[row].r >= 0;
        const Colour &plain = own ? itemColours[row] : textColour;
        const Colour c = row == selected ? selectedTextColour(plain, selectionBarColour(activateColour)) : plain;
        FittedLine line;
        fitRow(row, &line);
        ::drawText(defaultFont(), line.text, sx + 15, top + (rowHeight - 0.7f * line.size) / 2, line.size, c.r, c.g,
                   c.b, a);
    }
    popScissor();
    textChildren(sx, sy, a);
}

void GList::drawIcon(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (passStart(ox, oy, inherited, &sx, &sy, &a)) iconChildren(sx, sy, a);
}

void GList::fitRow(int row, FittedLine *line) const
{
    // Rows start 15 in; the scroll bar and the row icons keep the right end.
    const float room = width - 15 - 60 - rowIconRoom;
    // The size is capped at the row height. For example, a width of 300 with no icon room leaves
    // 225.
    fitTextLine(defaultFont(), item(row), std::min(textSize, rowHeight), room, line);
}

void GList::scrollToRow(int row)
{
    // The view excludes the padding at both ends. For example, with a height of 225 the view is
    // 195: row 5 spans 225..270, so at an offset of 0 the offset becomes 75.
    const float top = row * rowHeight, view = height - 2 * topPadding;
    if (top < scrollOffset)
        scrollOffset = top;
    else if (top + rowHeight > scrollOffset + view)
        scrollOffset = top + rowHeight - view;
    scrollOffset = std::max(0.0f, std::min(scrollOffset, maxScroll()));
}
