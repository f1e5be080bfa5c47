/*
 * Keeps the game-wide values in file-level statics behind getter and setter pairs. loadGameData
 * fills the user name and id from settings, reads the three slot indexes and the local records,
 * and only then computes campaign progress, which is derived from the loaded scores. The map and
 * level pointers are stored as given; nothing here creates or frees them.
 */
#include "level/GameData.h"

#include <string>

#include "util/Settings.h"

// "no-name" is both the value before loading and the fallback when the settings have no name.
static std::string gUserName = "no-name";
static int gUserId = 0;
static TileMap *gCurrentMap = nullptr;
static Level *gCurrentLevel = nullptr;
// 0 is none of the GameMode values.
static int gGameMode = 0;  // none chosen yet
static bool gPlayTest = false;
static bool gCheatActive = false;
static bool gChooseMode = false;
static float gBallColour[3] = {1.0f, 1.0f, 1.0f};

void loadGameData()
{
    gUserName = getText(settings(), "user", "name", "no-name");
    gUserId = getInt(settings(), "user", "id", 0);
    readIndex("user", userSlots(), kUserSlots, kUserIdOffset);
    readIndex("net", netSlots(), kNetSlots, kNetIdOffset);
    readIndex("campaign", campaignSlots(), kCampaignSlots, kCampaignIdOffset);
    loadLocalRecords();
    updateCampaignProgress();
}

const char *userName() { return gUserName.c_str(); }
// A null name is stored as an empty string.
void setUserName(const char *name) { gUserName = name ? name : ""; }
int userId() { return gUserId; }
void setUserId(int id) { gUserId = id; }

TileMap *currentMap() { return gCurrentMap; }
void setCurrentMap(TileMap *map) { gCurrentMap = map; }
Level *currentLevel() { return gCurrentLevel; }
void setCurrentLevel(Level *level) { gCurrentLevel = level; }

int gameMode() { return gGameMode; }
void setGameMode(int mode) { gGameMode = mode; }
bool playTestFlag() { return gPlayTest; }
void setPlayTestFlag(bool on) { gPlayTest = on; }
bool cheatActive() { return gCheatActive; }
void setCheatActive(bool on) { gCheatActive = on; }
bool chooseModeFlag() { return gChooseMode; }
void setChooseModeFlag(bool on) { gChooseMode = on; }

// out must hold three floats.
void ballColour(float out[3])
{
    out[0] = gBallColour[0];
    out[1] = gBallColour[1];
    out[2] = gBallColour[2];
}

void setBallColour(float r, float g, float b)
{
    gBallColour[0] = r;
    gBallColour[1] = g;
    gBallColour[2] = b;
}
