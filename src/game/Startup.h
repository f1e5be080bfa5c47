// Start-up and shutdown of the whole program. main() calls these in order:
//
//   mountGameArchives();                  the three .pk7 archives
//   initSystem("Quillo");                 log, settings, video, input, pacing,
//                                         audio, default font, state manager
//   stretchLogicalScreen();               800 x 480 scaled into the window, aspect kept
//   loadLanguages();                      both tables, the stored language,
//                                         the loading caption
//   fadeInLoadingCaption();
//   hideSystemPointer();                  invisible cursor, pointer texture
//   createGameStates();                   states, tileset, game data, first map
//   loadSharedSounds();                   the GUI skin's three sounds
//   prepareStates();                      resources, texts, "splash-state"
//   fadeOutLoadingCaption();
//   runMainLoop();
//   shutdownSystem();
//
// Everything made here lives until the process ends.
#pragma once

class GameState;
class RTileSet;
class TileMap;

// The archives mounted at start, in mounting order (later ones win).
extern const char *const kGameArchives[3];

void mountGameArchives();
// Non-zero when the video set-up succeeded; nothing else is set up otherwise.
int initSystem(const char *caption);
void stretchLogicalScreen();
void loadLanguages();
// The stored language (`misc` / `language`); 0 when missing or above 7.
int storedLanguage();
const char *loadingCaption();  // at most 15 characters
// One loading frame: black screen, caption in grey level `grey` (0..1).
void drawLoadingFrame(float grey);
void fadeInLoadingCaption();   // 5 frames: grey 0, 0.25, 0.5, 0.75, 1
void fadeOutLoadingCaption();  // 4 frames: grey 0.75, 0.5, 0.25, 0
void hideSystemPointer();
// False (logged) when the tileset lacks the tiles a level needs.
bool createGameStates();
void loadSharedSounds();
void prepareStates();
void shutdownSystem();

// Frames per second of the cap for a `frameskip` value (60 / steps).
double frameRateForFrameskip(int frameskip);
// Fills a map the way the first map of a run looks: tile 1 everywhere but a
// pocket 15 columns wide and 4 rows high along the top, one column in.
void fillInitialMap(TileMap *map);

// What createGameStates made (null before).
GameState *editorState();
GameState *playState();
RTileSet *startupTileSet();
