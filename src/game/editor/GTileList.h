// GTileList: the editor's list of every tile of the tileset. Each row shows
// the tile's picture in the tile's colour at its left end and the language
// text of the tile's tag beside it; row i stands for tile index i + 1.
#pragma once

#include "gui/GList.h"

class RTileSet;

class GTileList : public GList {
public:
    explicit GTileList(GuiOwner *owner);

    void drawText(float ox, float oy, float alpha) override;  // captions right of the pictures
    void drawIcon(float ox, float oy, float alpha) override;  // tile pictures

    // One row per tile: the text of the tile's tag (lookupTag).
    void fill(RTileSet *tileset);
    // Takes over place, size, name, id and slide of a list read from a descriptor.
    void copyFrom(const GList &other);

    RTileSet *tileset = nullptr;  // not owned
};
