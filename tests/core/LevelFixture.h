// A small tileset descriptor of our own with the layout the game relies on
// (finish first, start fourth, star 13th with id 19, portal1a last with id 20),
// plus helpers to capture log lines.
#pragma once

#include <string>

#include "LogCapture.h"
#include "TestUtil.h"
#include "level/RTileSet.h"
#include "level/SpecialTiles.h"
#include "util/Log.h"

inline const char *fixtureDescriptor()
{
    return "<?xml version=\"1.0\"?>\n"
           "<tileset tileWidth=\"64\" tileHeight=\"64\" orientation=\"rd\">\n"
           "  <tile id=\"1\" tag=\"finish\" name=\"Finish\" repr=\"F\"/>\n"
           "  <tile id=\"2\" tag=\"stone\" name=\"Stone wall\" repr=\"#\" otype=\"1\"/>\n"
           "  <tile id=\"3\" tag=\"rubber\" name=\"Rubber wall\" repr=\"R\" otype=\"1\" elasticity=\"0.9\"/>\n"
           "  <tile id=\"4\" tag=\"start\" name=\"Start\" repr=\"S\"/>\n"
           "  <tile id=\"7\" tag=\"oneway-l\" repr=\"h\"/>\n"
           "  <tile id=\"8\" tag=\"oneway-r\" repr=\"l\"/>\n"
           "  <tile id=\"9\" tag=\"oneway-u\" repr=\"k\"/>\n"
           "  <tile id=\"10\" tag=\"oneway-d\" repr=\"j\"/>\n"
           "  <tile id=\"11\" tag=\"boost-l\" repr=\"a\"/>\n"
           "  <tile id=\"12\" tag=\"boost-r\" repr=\"d\"/>\n"
           "  <tile id=\"13\" tag=\"boost-u\" repr=\"w\"/>\n"
           "  <tile id=\"14\" tag=\"boost-d\" repr=\"s\"/>\n"
           "  <tile id=\"19\" tag=\"star\" name=\"Star\" repr=\"*\" specDraw=\"1\"/>\n"
           "  <tile id=\"20\" tag=\"portal1a\" name=\"Portal A-in\" repr=\"[\" specDraw=\"1\"/>\n"
           "</tileset>\n";
}

// The fixture tileset completed with the special tiles (19 tiles) and made current.
inline RTileSet *makeFixtureTileSet()
{
    RTileSet *tileset = new RTileSet();
    std::string text = fixtureDescriptor();
    tileset->loadFromText(text.data(), text.size(), "fixture");
    initSpecialTiles(tileset);
    setCurrentTileSet(tileset);
    return tileset;
}
