/*
 * Fills a list with one caption per tile of a tileset and draws each row in two passes: drawText
 * writes the captions, and drawIcon draws each tile's picture tinted with that tile's colour. fill
 * must run first, because it stores the tileset pointer that drawIcon reads; row i maps to
 * tileAt(i + 1), since tile indexes start at 1. Both passes find the first visible row from
 * scrollOffset, stop at the first row whose top lies below the list, and clip to the same scissor
 * rectangle.
 */
#include "editor/GTileList.h"

#include <algorithm>

#include "gui/GuiSkin.h"
#include "level/RTileSet.h"
#include "level/TileTextures.h"
#include "render/Font.h"
#include "render/ResourceQueue.h"
#include "util/Language.h"

namespace {

// The picture side is rowHeight minus twice this, so a 40-unit row gets a 32-unit square that
// starts 4 units below the row's top.
const float kPictureInset = 4;  // gap around a row's picture

}  // namespace

GTileList::GTileList(GuiOwner *owner) : GList(owner) {}

void GTileList::copyFrom(const GList &other)
{
    name = other.name;
    id = other.id;
    textSize = other.textSize;
    normalColour = other.normalColour;
    hoverColour = other.hoverColour;
    textColour = other.textColour;
    activateColour = other.activateColour;
    colour = other.colour;
    alpha = other.alpha;
    visible = other.visible;
    setPosition(other.x, other.y);
    setSize(other.width, other.height);
}

void GTileList::fill(RTileSet *tiles)
{
    tileset = tiles;
    // The items are cleared before the null check, so fill(nullptr) leaves an empty list with
    // tileset null, and drawIcon then draws no pictures.
    clearItems();
    if (!tiles) return;
    // Tile indexes run from 1 to tileCount inclusive.
    for (int index = 1; index <= tiles->tileCount(); ++index) addItem(lookupTag(tiles->tileAt(index)->tag));
}

void GTileList::drawText(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    // Rows fully scrolled off the top are skipped: with scrollOffset 95 and rowHeight 40, drawing
    // starts at row 2; the max keeps a negative offset at row 0.
    const int first = std::max(0, (int)(scrollOffset / rowHeight));
    // Captions start one rowHeight past the picture's left edge at sx + 15, so they sit beside the
    // square picture.
    const float textLeft = sx + 15 + rowHeight;
    pushScissor((int)sx, (int)(sy + topPadding / 2), (int)(width - 60), (int)(height - topPadding));
    for (int row = first; row < itemCount(); row++) {
        const float top = sy + topPadding + row * rowHeight - scrollOffset;
        if (top > sy + height) break;
        // Text is never taller than a row and is centred using 0.7 × size as its height: with
        // rowHeight 40 and size 20, it starts 13 units below the row top.
        const float size = std::min(textSize, rowHeight);
        const Colour c =
            row == selected ? selectedTextColour(textColour, selectionBarColour(activateColour)) : textColour;
        ::drawText(defaultFont(), items[row].c_str(), textLeft, top + (rowHeight - 0.7f * size) / 2, size, c.r, c.g,
                   c.b, a);
    }
    popScissor();
    textChildren(sx, sy, a);
}

void GTileList::drawIcon(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    if (tileset) {
        const int first = std::max(0, (int)(scrollOffset / rowHeight));
        const float side = rowHeight - 2 * kPictureInset;
        pushScissor((int)sx, (int)(sy + topPadding / 2), (int)(width - 60), (int)(height - topPadding));
        setBlendMode(Alpha);
        for (int row = first; row < itemCount(); row++) {
            const float top = sy + topPadding + row * rowHeight - scrollOffset;
            if (top > sy + height) break;
            const RTile *tile = tileset->tileAt(row + 1);
            // A row without a tile gets no picture, but drawText still writes its caption.
            if (!tile) continue;
            const Colour tint = {tile->colour[0], tile->colour[1], tile->colour[2]};
            drawQuad(tileTexture(tile), sx + 15, top + kPictureInset, side, side, &tint, a);
        }
        popScissor();
    }
    // Children are drawn even when no tileset is set.
    iconChildren(sx, sy, a);
}
