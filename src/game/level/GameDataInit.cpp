#include "level/GameData.h"
#include "platform/SoundManager.h"

// Music tracks live in the music category (2) of the sound manager.
static const int kMusicCategory = 2;

void initGameData()
{
    loadGameData();
    Sound *menu = loadSound("media/sfx/music-menu.ogg", kMusicCategory);
    Sound *game = loadSound("media/sfx/music-game.ogg", kMusicCategory);
    setMusicTracks(menu, game);
}
