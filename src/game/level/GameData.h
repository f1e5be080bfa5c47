// Values the game's states share: the current level, tileset and map, the
// user, the game mode and flags, the ball colour, plus the slot collections
// and local records (SlotList.h, LocalRecords.h).
#pragma once

#include "level/LocalRecords.h"
#include "level/SlotList.h"

class Level;
class RTileSet;
class TileMap;

enum GameMode {
    kModeEditing = 1,  // the player's own levels
    kModeCampaign = 2,
    kModeDownloaded = 3,
    kModeOnline = 4,  // the online browser
};

// User from settings, the three slot indexes, local records, campaign progress.
void loadGameData();
// Start-up, after the tileset and before the states: loadGameData and the
// music tracks (in the game library, which has the sound).
void initGameData();

const char *userName();  // "no-name" when the settings have none
void setUserName(const char *name);
int userId();
void setUserId(int id);

TileMap *currentMap();  // the start-up map; the editor replaces it
void setCurrentMap(TileMap *map);
Level *currentLevel();  // the editor's level record
void setCurrentLevel(Level *level);

int gameMode();
void setGameMode(int mode);
bool playTestFlag();
void setPlayTestFlag(bool on);
bool cheatActive();
void setCheatActive(bool on);
bool chooseModeFlag();
void setChooseModeFlag(bool on);

void ballColour(float out[3]);  // white until changed
void setBallColour(float r, float g, float b);
