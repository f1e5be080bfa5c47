// Bringing the services up in their fixed order, creating every screen once,
// and tearing the services down after the main loop.
#include "Startup.h"

#include <cstring>

#include "StateNames.h"
#include "app/MainLoop.h"
#include "app/StateManager.h"
#include "editor/DummyState.h"
#include "gui/GuiSkin.h"
#include "level/GameData.h"
#include "level/RTileSet.h"
#include "level/SlotBrowserState.h"
#include "level/SpecialTiles.h"
#include "level/TileMap.h"
#include "level/TileTextures.h"
#include "menus/AboutState.h"
#include "menus/MainMenuState.h"
#include "menus/OptionsState.h"
#include "menus/SplashState.h"
#include "menus/VKeybState.h"
#include "online/LoginState.h"
#include "online/NetInterface.h"
#include "online/OnlineBrowser.h"
#include "online/RunWatch.h"
#include "platform/FrameLimiter.h"
#include "platform/Input.h"
#include "platform/SoundManager.h"
#include "platform/Video.h"
#include "play/PlayState.h"
#include "render/Display.h"
#include "render/Font.h"
#include "render/Renderer.h"
#include "render/ResourceQueue.h"
#include "render/TextureManager.h"
#include "util/ArchiveFS.h"
#include "util/Language.h"
#include "util/Log.h"
#include "util/Settings.h"
#include "util/UserFolders.h"

namespace {

const int kMapSize = 50;        // columns and rows of the first map
const int kPocketColumns = 15;  // empty pocket along the top edge ...
const int kPocketRows = 4;      // ... starting one column in
const int kStartupStates = 10;  // screens registered at start-up

// What start-up made; kept for the whole run.
struct StartupState {
    char caption[16];                   // loading caption, at most 15 characters
    GameState *editor;                  // the level editor
    GameState *play;                    // the play screen
    RTileSet *tileset;                  // the tile set, never freed
    TileMap *map;                       // the first map, never freed
    GameState *states[kStartupStates];  // every screen made, in registration order
    int stateCount;
};

StartupState gStartup = {"Ucitavanje...", nullptr, nullptr, nullptr, nullptr, {}, 0};

// Registers a screen and keeps it: screens live until the process ends.
void keepAndRegister(GameState *state)
{
    if (gStartup.stateCount < kStartupStates) gStartup.states[gStartup.stateCount++] = state;
    registerState(state);
}

// A new window size reaches the current screen after the viewports.
void passResizeToState(int width, int height)
{
    if (GameState *state = currentState()) state->onResize(width, height);
}

}  // namespace

void mountGameArchives()
{
    // A failed mount is logged by the archive layer; start-up goes on.
    for (const char *archive : kGameArchives) ArchiveFS::mount(shippedFile(archive).c_str());
}

double frameRateForFrameskip(int frameskip) { return 60.0 / stepsForFrameskip(frameskip); }

int initSystem(const char *caption)
{
    if (!initDisplay()) return 0;
    setWindowResizedHandler(passResizeToState);
    setCaption(caption);
    initInput(windowWidth(), windowHeight());
    initFrameLimiter(frameRateForFrameskip(getInt(settings(), "vid", "frameskip", 1)));
    initAudio();
    loadDefaultResources();
    initStateManager();
    return 1;
}

void stretchLogicalScreen()
{
    // The whole logical screen stays visible with its own aspect at any window
    // size; a window of another shape gets bars.
    setResizeBehaviour(currentViewport(), kResizeFit);
    fitLogicalSize(currentViewport());
}

int storedLanguage()
{
    int language = getInt(settings(), "misc", "language", 0);
    return language >= 0 && language < MaxLanguages ? language : 0;
}

void loadLanguages()
{
    loadLanguage("media/language-tags-en.txt", 0);
    loadLanguage("media/language-tags-sr.txt", 1);
    setLanguage(storedLanguage());
    strncpy(gStartup.caption, lookupTag("_G_LOADING"), sizeof gStartup.caption - 1);
    gStartup.caption[sizeof gStartup.caption - 1] = 0;
}

const char *loadingCaption() { return gStartup.caption; }

void drawLoadingFrame(float grey)
{
    static const Colour black = {0.0f, 0.0f, 0.0f};
    beginDisplayFrame();
    setBlendMode(Opaque);
    drawQuad(nullptr, 0.0f, 0.0f, 800.0f, 480.0f, &black, 1.0f);
    setBlendMode(Alpha);
    if (Font *font = defaultFont())
        drawTextCentred(font, gStartup.caption, 400.0f, 400.0f, 50.0f, grey, grey, grey, 1.0f);
    endDisplayFrame();
}

void fadeInLoadingCaption()
{
    for (int frame = 0; frame < 5; ++frame) drawLoadingFrame(frame * 0.25f);
}

void fadeOutLoadingCaption()
{
    for (int frame = 3; frame >= 0; --frame) drawLoadingFrame(frame * 0.25f);
}

void hideSystemPointer()
{
    showSystemCursor(false);
    setPointerTexture(getTexture("media/cursor128.png"));
}

void fillInitialMap(TileMap *map)
{
    for (int column = 0; column < kMapSize; ++column) {
        for (int row = 0; row < kMapSize; ++row) {
            bool inPocket = row < kPocketRows && column >= 1 && column <= kPocketColumns;
            if (!inPocket) map->setCell(column, row, 1);
        }
    }
}

bool createGameStates()
{
    loadGuiSkin();  // every screen below builds its GUI on the skin
    GameState *editor = new DummyState();
    gStartup.editor = editor;
    RTileSet *tileset = new RTileSet(editor, "media/tileset.xml");
    gStartup.tileset = tileset;
    queueTileAtlas(tileset);
    loadPendingResources();
    assignTileTextures();
    if (!initSpecialTiles(tileset)) {
        logError("Start-up stopped: the tile set lacks the special tiles");
        return false;
    }
    setCurrentTileSet(tileset);
    initGameData();

    TileMap *map = new TileMap(kMapSize, kMapSize, tileset);
    gStartup.map = map;
    fillInitialMap(map);
    setCurrentMap(map);
    setCurrentTileSet(tileset);

    GameState *play = new PlayState();
    gStartup.play = play;
    editor->requestResources();
    play->requestResources();
    loadPendingResources();
    keepAndRegister(editor);
    keepAndRegister(play);

    keepAndRegister(new SlotBrowserState());
    keepAndRegister(new SplashState());
    keepAndRegister(new MainMenuState());
    keepAndRegister(new OptionsState());
    keepAndRegister(new LoginState());
    keepAndRegister(new AboutState());
    keepAndRegister(new VKeybState());
    keepAndRegister(new OnlineBrowser());
    setLevelUploadStarter(netSendLevel);
    setRunWatcher(watchRunFile);
    return true;
}

void loadSharedSounds()
{
    setActivateSound(loadSound("media/sfx/menu-over.ogg", 1));
    setSwooshSound(loadSound("media/sfx/swoosh1.ogg", 1));
    setSwitchSound(loadSound("media/sfx/swoosh2.ogg", 1));
}

void prepareStates()
{
    loadAllStates();
    refreshAllTexts();
    switchTo(kStateSplash, kSlideNone);
}

void shutdownSystem()
{
    closeDevices();
    shutdownVideo();
    shutdownAudio();
    ArchiveFS::unmountAll();
    save(settings(), configFile(kSettingsFile).c_str());
}

GameState *editorState() { return gStartup.editor; }
GameState *playState() { return gStartup.play; }
RTileSet *startupTileSet() { return gStartup.tileset; }
