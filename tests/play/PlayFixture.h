// A tileset of our own with the layout the game relies on (finish first,
// start fourth, star 13th with id 19, portal1a 14th with id 20, then the
// five portal copies), maps painted from rows of tile characters, and a
// headless play state on such a map.
#pragma once

#include <string>
#include <vector>

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "app/StateManager.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/LocalRecords.h"
#include "level/RTileSet.h"
#include "level/SpecialTiles.h"
#include "level/TileMap.h"
#include "platform/Input.h"
#include "play/PlayState.h"
#include "util/Log.h"
#include "util/Settings.h"

inline const char *playTileDescriptor()
{
    return "<?xml version=\"1.0\"?>\n"
           "<tileset tileWidth=\"64\" tileHeight=\"64\" orientation=\"rd\">\n"
           "  <tile id=\"1\" tag=\"finish\" repr=\"F\"/>\n"
           "  <tile id=\"2\" tag=\"wall\" repr=\"#\" otype=\"1\"/>\n"
           "  <tile id=\"3\" tag=\"rubber\" repr=\"%\" otype=\"1\" friction=\"0.9\" elasticity=\"0.8\"/>\n"
           "  <tile id=\"4\" tag=\"start\" repr=\"S\"/>\n"
           "  <tile id=\"7\" tag=\"oneway_down\" repr=\"d\"/>\n"
           "  <tile id=\"8\" tag=\"oneway_left\" repr=\"l\"/>\n"
           "  <tile id=\"9\" tag=\"oneway_up\" repr=\"u\"/>\n"
           "  <tile id=\"10\" tag=\"oneway_right\" repr=\"r\"/>\n"
           "  <tile id=\"11\" tag=\"boost_up\" repr=\"U\" specDraw=\"1\"/>\n"
           "  <tile id=\"12\" tag=\"boost_right\" repr=\"R\" specDraw=\"1\"/>\n"
           "  <tile id=\"13\" tag=\"boost_down\" repr=\"D\" specDraw=\"1\"/>\n"
           "  <tile id=\"14\" tag=\"boost_left\" repr=\"L\" specDraw=\"1\"/>\n"
           "  <tile id=\"19\" tag=\"star\" repr=\"*\" specDraw=\"1\"/>\n"
           "  <tile id=\"20\" tag=\"portal1a\" repr=\"[\" specDraw=\"1\"/>\n"
           "</tileset>\n";
}

// The tileset completed with the portal copies, made current; kept for the run.
inline RTileSet *playTileSet()
{
    static RTileSet *tileset = nullptr;
    if (!tileset) {
        tileset = new RTileSet();
        std::string text = playTileDescriptor();
        tileset->loadFromText(text.data(), text.size(), "play-fixture");
        initSpecialTiles(tileset);
    }
    setCurrentTileSet(tileset);
    return tileset;
}

// Tile index of the tile with this repr character; 0 (empty) for '.' and unknown ones.
inline int indexOfRepr(RTileSet *tileset, char repr)
{
    for (int i = 1; i <= tileset->tileCount(); ++i)
        if (tileset->tileAt(i)->repr == repr) return i;
    return 0;
}

// Paints rows of tile characters with their first character at (column, row).
inline void paintRows(TileMap *map, int column, int row, const std::vector<std::string> &rows)
{
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            map->setCell(column + (int)c, row + (int)r, indexOfRepr(map->getTileSet(), rows[r][c]));
}

// Presses or releases a key through the input layer, as a polled SDL event would.
inline void setKey(int key, bool down)
{
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = (SDLKey)key;
    injectEvent(event);
}

// Centre of a cell in world pixels (64-pixel tiles).
inline float centreOf(int cell) { return (cell + 0.5f) * 64.0f; }

// A play state created once per test on a play-tested level (no file read).
class PlayStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        playTileSet();
        level = new Level(0);
        setCurrentLevel(level);
        setPlayTestFlag(true);
        state = new PlayState();
        state->initialiseOnce();
    }

    void TearDown() override
    {
        for (int key : {'q', 'e', 'a', 'd'}) setKey(key, false);
        delete state;
        setCurrentLevel(nullptr);
        delete level;
        setPlayTestFlag(false);
    }

    // Paints the level map and enters the play state (which resets the level).
    void start(int column, int row, const std::vector<std::string> &rows)
    {
        level->map->clear();
        paintRows(level->map, column, row, rows);
        state->enter();
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) state->update();
    }

    Level *level = nullptr;
    PlayState *state = nullptr;
};
