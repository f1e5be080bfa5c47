// Shared set-up of the editor tests: a tileset of our own with the layout
// the game relies on (finish first, wall second, start fourth, star 13th,
// portal1a 14th, then the five portal copies), the editor's own GUI
// descriptor, a small language table, a headless state manager with the
// real slot browser and main menu, stand-ins for the other screens, and log
// capture.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "StateNames.h"
#include "TestEngine.h"
#include "TestUtil.h"
#include "app/StateManager.h"
#include "editor/DummyState.h"
#include "editor/GTileList.h"
#include "editor/ToolboxDodger.h"
#include "gui/GButton.h"
#include "gui/GInputBox.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "gui/GRadioButton.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/RTileSet.h"
#include "level/SlotBrowserState.h"
#include "level/SlotList.h"
#include "level/SpecialTiles.h"
#include "level/TileMap.h"
#include "menus/MainMenuState.h"
#include "online/NetInterface.h"
#include "platform/Input.h"
#include "platform/SoundManager.h"
#include "util/Language.h"
#include "util/Log.h"
#include "util/Settings.h"

// Builds the tileset on the first call only and keeps it for the rest of the process. Every call,
// including cached ones, makes it the current tileset again, so a test that switches tilesets gets
// this one back at the next set-up. The ids are not contiguous: 5, 6 and 15 to 18 are left out.
inline RTileSet *editorTileSet()
{
    // Never deleted, so every test in the run shares this one object.
    static RTileSet *tileset = nullptr;
    if (!tileset) {
        const std::string text = "<?xml version=\"1.0\"?>\n"
                                 "<tileset tileWidth=\"64\" tileHeight=\"64\" orientation=\"rd\">\n"
                                 "  <tile id=\"1\" tag=\"finish\" repr=\"F\"/>\n"
                                 "  <tile id=\"2\" tag=\"wall\" repr=\"#\" otype=\"1\"/>\n"
                                 "  <tile id=\"3\" tag=\"rubber\" repr=\"%\" otype=\"1\"/>\n"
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
        tileset = new RTileSet();
        tileset->loadFromText(text.data(), text.size(), "editor-fixture");
        // Runs after the load so that it sees the tiles that were just parsed.
        initSpecialTiles(tileset);
    }
    setCurrentTileSet(tileset);
    return tileset;
}

// A screen that only counts its visits.
class StandIn : public GameState {
public:
    // Keeps its own copy of the name, so the pointer returned by name() stays valid even if the
    // caller's string does not.
    explicit StandIn(const char *stateName) : name_(stateName) {}
    const char *name() const override { return name_.c_str(); }
    void enter() override { enters++; }
    int enters = 0;

private:
    std::string name_;
};

// Presses or releases a key through the input layer, as a polled SDL event would.
inline void setKey(int key, bool down)
{
    // Zero-initialised so that every field except the type and the key symbol is zero.
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = (SDLKey)key;
    injectEvent(event);
}

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // rm -rf also succeeds when nothing is there, so the test fails here only if the cleanup
        // itself breaks. Files left by an earlier test would otherwise change slot contents and
        // index files.
        if (system("rm -rf Levels media upload.tmp") != 0) FAIL() << "cannot clean the scratch folder";
        mkdir("media", 0755);
        // Uses the real GUI descriptor from the source tree, so the editor's buttons and dialogs
        // are the ones the game ships.
        writeFile("media/EditorGui.xml", readFile(sourcePath("assets/gui/EditorGui.xml")));
        // The English texts here are the exact strings the tests compare dialog lines against, for
        // example "Needs a start" or "Upload failed".
        writeFile("lang-en.txt",
                  "[Language]\nSHOW_TOOLBOX=Show tiles\nHIDE_TOOLBOX=Hide tiles\nSAVE=Save\nLOAD=Load\n"
                  "NEED_STARTING_POINT=Needs a start\nNEED_FINISH=Needs a finish\n"
                  "RED_PORTAL_NO_PAIR=Red alone\nGREEN_PORTAL_NO_PAIR=Green alone\n"
                  "CYAN_PORTAL_NO_PAIR=Cyan alone\nMUST_SAVE_LEVEL=Save first\nDAMAGED_LEVEL1=Level damaged\n"
                  "MUST_BEAT_LEVEL=Beat it first\nUPLOAD_SUCCESSFUL=Uploaded\nYOUR_ID=Online now\n"
                  "ERROR_UPLOADING=Upload failed\nPLEASE_TRY_AGAIN=Try again\nstar=Star\nwall=Wall\n"
                  "DISK_WRITE_FAIL1=Not saved\nINDEX_NOT_SAVED=List not saved\nDISK_READ_ONLY=Read-only\n"
                  "DISK_WRITE_FAIL2=Disk trouble\n");
        // Clears languages left over from an earlier test before this table is loaded as language
        // 0.
        resetLanguages();
        loadLanguage("lang-en.txt", 0);
        setLanguage(0);

        initStateManager();
        // Turned off so that the tests can check currentName() straight after a switch.
        setTransitionsEnabled(false);
        clearStore(settings());
        clearStore(params());
        setBlocked(true);
        // The tileset has to be current before the index is read and before the states are loaded.
        editorTileSet();
        // The save-failure test relies on this call leaving a Levels/user.dat file that it can
        // replace.
        readIndex("user", userSlots(), kUserSlots, kUserIdOffset);
        // The play-test flag, cheat state and network permission are reset on every run, so a test
        // that changes them does not affect the next one.
        setPlayTestFlag(false);
        setCheatActive(false);
        netSetConnectionAllowed(false);

        // The fixture owns these three states. TearDown deletes them only after the state manager
        // has shut down.
        editor = new DummyState();
        browser = new SlotBrowserState();
        menu = new MainMenuState();
        registerState(editor);
        registerState(browser);
        registerState(menu);
        // The play and login screens are replaced by counters. The unique_ptrs keep them alive
        // until the fixture itself is destroyed.
        for (const char *n : {kStatePlay, kStateLogin}) {
            standIns.emplace_back(new StandIn(n));
            registerState(standIns.back().get());
        }
        // Runs after every state is registered, and refreshAllTexts runs after the language is
        // set.
        loadAllStates();
        refreshAllTexts();
        // The editor is already the current screen when each test body starts.
        switchTo(editor, kSlideNone);
    }

    void TearDown() override
    {
        // Releases the arrow keys so that a key still held when a test ends does not carry into
        // the next test.
        for (int key : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT}) setKey(key, false);
        // Shuts the manager down before deleting the states it refers to.
        shutdownStateManager();
        delete menu;
        delete browser;
        delete editor;
        resetLanguages();
        setBlocked(false);
        // Removes any upload hook a test installed, so later tests do not call it.
        setLevelUploadStarter(nullptr);
    }

    // Reads the map again on every call, because newLevel and loading replace the editor's level.
    TileMap *map() { return editor->level->map; }
    const char *currentName() { return currentState() ? currentState()->name() : ""; }
    void steps(int count)
    {
        // Uses an 800 by 480 screen, the same size whose centre, (400, 240), screenX and screenY
        // assume.
        for (int i = 0; i < count; ++i) currentState()->stepState(800, 480);
    }
    // Screen position of the centre of a cell with the camera at rest (no
    // pan, zoom 1): world (0, 0) is the screen centre.
    static float screenX(int column) { return 400 + (column + 0.5f) * 64; }
    // For example, row 2 gives 240 + 2.5 * 64 = 400, and row -1 gives 240 - 0.5 * 64 = 208.
    static float screenY(int row) { return 240 + (row + 0.5f) * 64; }
    void click(GenericElement *element)
    {
        ASSERT_NE(element, nullptr);
        // Builds the activation event a real click would produce and hands it to whichever screen
        // is current. If the ASSERT fails, it returns only from click, not from the test.
        GuiEvent event = {element, element->id, kGuiActivated, 0, false};
        currentState()->onGuiEvent(event);
    }
    // The overlay's two text lines ("" when no dialog is up).
    std::string dialogLine(int line)
    {
        // Also returns "" when some other overlay, such as the discard question, is up.
        if (!editor->overlayActive() || editor->overlay() != editor->messageDialog.panel) return "";
        return line == 0 ? editor->messageDialog.title->text : editor->messageDialog.text->text;
    }
    // Paints a playable level: start at (2, 2), finish at (5, 2).
    void paintPlayable()
    {
        // These two cells are all the play-test check needs when there are no portals.
        map()->setCell(2, 2, kStartIndex);
        map()->setCell(5, 2, kFinishIndex);
    }

    DummyState *editor = nullptr;
    SlotBrowserState *browser = nullptr;
    MainMenuState *menu = nullptr;
    std::vector<std::unique_ptr<StandIn>> standIns;
};
