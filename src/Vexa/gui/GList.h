// GList: rows of text with one selected row, a vertical scroll bar and a
// scroller carrying the rows. A tap reports kind 1 with the row (-1 below the
// last item), a second tap within the double-click interval kind 2.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/GenericElement.h"

class GScrollBar;
class GScroller;

struct FittedLine;

class GList : public GenericElement {
public:
    explicit GList(GuiOwner *owner);

    void drawSkin(float ox, float oy, float alpha) override;  // frame and the selection bar
    void drawText(float ox, float oy, float alpha) override;  // visible rows
    void update() override;                                   // scroll range, clamping
    void drawIcon(float ox, float oy, float alpha) override;
    void pointerDown(const PointerEvent &pointer) override;  // selection and report
    void setSize(float w, float h) override;                 // places the scroll bar and scroller

    void addItem(const char *text);
    void addItem(const char *text, const Colour &colour);  // a row in its own colour
    void clearItems();                                     // also resets selection and scroll offset
    int itemCount() const { return (int)items.size(); }
    const char *item(int row) const;  // null outside 0..count-1
    int selection() const { return selected; }
    void setSelection(int row);  // -1 or 0..count-1
    // The row under screen y, or -1.
    int rowAt(float pointerY) const;
    float maxScroll() const;
    // Scrolls the least that shows the whole row.
    void scrollToRow(int row);
    // Moves the selection `delta` rows (from none: to the first row), scrolls
    // it into view and reports it as a tap on it would. False when empty.
    bool stepSelection(int delta);
    // A row's text as drawn: shrunk or cut to the room left of the scroll
    // bar and the row icons.
    void fitRow(int row, FittedLine *line) const;

    std::vector<std::string> items;   // one per row
    std::vector<Colour> itemColours;  // one per row; r below 0: the text colour
    float rowHeight;                  // 45
    float rowIconRoom;                // kept free at the right end of a row for its icons (0)
    float topPadding;                 // 15
    float scrollOffset;               // rows scrolled, in units; bound to the scroll bar
    int selected;                     // -1 for none
    uint32_t lastClick;               // SDL ticks of the previous tap
    uint32_t doubleClickMs;           // 300
    bool clickedBefore;               // a previous tap exists
    GScrollBar *scrollBar;            // vertical, bound to scrollOffset
    GScroller *scroller;              // carries the rows
};
