// DummyState ("dummy-state"): the level editor. A full-screen view of one
// level whose map is painted with the tiles of the current tileset, a
// floating toolbox (tile list, paint / erase / scroll tools, zoom buttons),
// a pause menu with save, load, play-test, upload and exit, and the dialogs
// for these. The GUI comes from "media/EditorGui.xml".
//
// Saving and loading go through the slot browser ("slot-browse-state"): the
// editor writes the browser's parameters (section "slot-browser"), switches
// there and reads the result when it is entered again; `mode` remembers
// which of the two it asked for. A play-test hands the level to
// "play-state" with the game-wide play-test flag set; the play screen marks
// the level beaten when it is finished without a cheat.
//
// Everything but drawing runs without a window.
#pragma once

#include <cstdint>
#include <string>

#include "StateNames.h"
#include "app/GameState.h"
#include "editor/ToolboxDodger.h"
#include "gui/MessageBox.h"
#include "level/MapView.h"

class GButton;
class GImage;
class GLabel;
class GPanel;
class GRadioButton;
class GTileList;
class Level;
class RTile;
class NamedTable;
class TileMap;
struct Texture;

// Tools of the toolbox.
enum EditorTool {
    kToolPaint = 0,
    kToolErase = 1,
    kToolScroll = 2,
};

// What the next enter() does with the slot browser's result.
enum EditorMode {
    kEditorEditing = 0,    // nothing to pick up
    kEditorFromSave = 1,   // save the level into the chosen slot
    kEditorFromLoad = 2,   // load the chosen slot (or start a new level)
    kEditorFromLogin = 3,  // back from the login an upload needed
};

// Camera limits of the editor.
const float kEditorMinZoom = 0.14f;  // the whole 50 x 50 map fits 480 pixels
const float kEditorMaxZoom = 2.0f;
// One click of a zoom button or of + / -; a held button repeats the step
// every kEditorZoomRepeat frames after kEditorZoomDelay frames.
const float kEditorZoomStep = 1.1f;
const int kEditorZoomDelay = 20, kEditorZoomRepeat = 4;
const float kEditorPanLimit = -3200.0f;  // 50 cells of 64 pixels
const float kEditorKeyPan = 15.0f;       // pixels per step for the arrow / WASD keys
const float kEditorMaxDrag = 40.0f;      // length cap of the scroll-drag velocity

// Starts the network upload of a level file; 0 when the transfer was started
// (its outcome arrives later as kNetUploadDone or kNetUploadFailed), anything else when it could
// not start. By default the level goes up with its test play's clear run when
// there is one (netSendLevelWithRun), else alone (netSendLevel); null restores it.
typedef int (*LevelUploadStarter)(const char *path);
void setLevelUploadStarter(LevelUploadStarter start);

class DummyState : public GameState {
public:
    DummyState();
    ~DummyState() override;

    const char *name() const override { return kStateEditor; }              // 0
    void requestResources() override;                                       // 1
    void enter() override;                                                  // 2
    void update() override;                                                 // 5
    void create() override;                                                 // 6
    void draw() override;                                                   // 7
    void readSettings() override;                                           // 8
    void onGuiEvent(const GuiEvent &event) override;                        // 9
    void onEvent(const GSEvent &event, bool isCurrent, int flag) override;  // 12
    void onKeyDown(int key) override;                                       // 13
    void onPointerMove(const PointerEvent &pointer) override;               // 15
    void onPointerDown(const PointerEvent &pointer) override;               // 16
    void onPointerUp(const PointerEvent &pointer) override;                 // 17

    // Level editing
    // Empties the map but for a border of kWallIndex over rows 0..10 and
    // columns 0..20, and resets title and numbers.
    void newLevel();
    // Paints the brush into a cell with the star rule (at most 30 stars) and
    // clears the beaten flag. False when nothing was painted (a 31st star,
    // a cell outside the map).
    bool paintCell(int column, int row);
    // The same for the cell under a screen position.
    bool paintAt(float screenX, float screenY);
    void setBrush(int tileIndex) { brush = tileIndex; }
    // Switches the tool as the radio buttons do (checks the matching one).
    void setTool(int newTool);
    // Picks tile-list row `row` (tile index row + 1) and the paint tool.
    void selectTileRow(int row);

    // Actions of the pause menu and its dialogs
    void openPauseMenu();
    void closePauseMenu();
    void toggleToolbox();
    // Runs the level check; on a failure shows its message and returns false.
    bool showValidationResult();
    void startPlayTest();
    void startSave();
    void startLoad();
    void askExit();
    void requestUpload();  // the upload button: checks, then asks
    void confirmUpload();  // "yes" in the upload question: logs in first when needed
    void sendUpload();     // logged in: writes "upload.tmp" and starts the transfer
    // Shows the message dialog with the texts of two language tags (null: empty line).
    void showMessage(const char *tag1, const char *tag2);
    void showWaiting();
    void closeDialog();

    // Quick map file (F5 / F7)
    bool quickSave();
    bool quickLoad();

    // The level being edited (also the game-wide current level) and its map.
    Level *level = nullptr;
    TileMap *map() const;
    MapView view;  // camera and drawing of the map

    int savedSlot = -1;  // user slot the level was last saved into or loaded from; -1 none
    int brush = 1;       // tile index painted by the pointer (0 erases)
    int tool = kToolPaint;
    int mode = kEditorEditing;
    bool painting = false;    // between pointer down and up while painting or erasing
    bool dragActive = false;  // scroll drag
    float dragOrigin[2] = {0, 0};
    float dragCurrent[2] = {0, 0};
    float dragVelocity[2] = {0, 0};
    float smoothing = 0;          // 0..1, raised while dragging
    bool gesturePanning = false;  // scroll tool: the map follows the pointer
    float gestureLast[2] = {0, 0};
    float gesturePan[2] = {0, 0};  // pan gathered since the last step
    float gesturePinch = 0;        // zoom gathered since the last step (wheel)
    int zoomHeldFrames = 0;        // frames a zoom button has been held
    bool uploading = false;
    bool background = true;  // vid / background
    bool altHide = false;    // vid / althide
    bool toolboxOpen = false;
    bool pauseOpen = false;
    float spinnerAngle = 0;       // waiting dialog, degrees
    float starAngle = 0;          // turning of the stars, degrees
    std::string showToolboxText;  // SHOW_TOOLBOX
    std::string hideToolboxText;  // HIDE_TOOLBOX

    // GUI elements (null when the descriptor lacks them)
    GButton *btnPause = nullptr;
    GPanel *pauseMenu = nullptr;
    GButton *btnBack = nullptr;
    GButton *btnSave = nullptr;
    GButton *btnLoad = nullptr;
    GButton *btnPlay = nullptr;
    GButton *btnExit = nullptr;
    GButton *btnUpload = nullptr;  // added by the editor ("Upload")
    GPanel *paintBox = nullptr;
    GPanel *togglePanel = nullptr;
    GButton *btnShowPaint = nullptr;
    GPanel *zoomPanel = nullptr;
    GButton *btnZoomIn = nullptr;
    GButton *btnZoomOut = nullptr;
    GRadioButton *rPaint = nullptr;
    GRadioButton *rErase = nullptr;
    GRadioButton *rScroll = nullptr;
    GTileList *tileList = nullptr;
    GLabel *lblStarCount = nullptr;
    GenericElement *imgStar = nullptr;
    GenericElement *star = nullptr;
    DialogParts exitDialog = {};     // SURE_EXIT1 / SURE_EXIT2
    DialogParts uploadDialog = {};   // SURE_UPLOAD1 / SURE_UPLOAD2
    DialogParts discardDialog = {};  // SURE_DISCARD1 / SURE_DISCARD2, Yes loads another level
    // The level as last saved, loaded or started, to tell unsaved edits.
    uint8_t keptCells[50 * 50] = {};
    std::string keptTitle, keptDescription;
    void keepLevel();
    bool hasUnsavedEdits();
    DialogParts messageDialog = {};  // two lines of text, OK
    DialogParts waitDialog = {};     // turning spinner, no button

    Texture *backTexture = nullptr;   // "media/pvr/back32.pvr"
    Texture *flareTexture = nullptr;  // "media/pvr/sun-flare.pvr"
    Texture *testTexture = nullptr;   // "media/pvr/tiletest1.pvr"

private:
    void findElements(NamedTable *table);
    void replaceTileList(GenericElement *loaded);
    void addUploadButton();
    void buildDialogs();
    void openDialog(const DialogParts &dialog);
    void pickUpSave();
    void pickUpLoad();
    void uploadFinished(bool ok, int code);
    void updateCamera();
    bool inScrollHandle(float x, float y) const;
    float scrollHandleY() const;
    void drawScrollHandle();
    bool canUpload() const;

    ToolboxDodger dodger_;
};

// The editor's special-tile drawing (stars, portals, other specDraw tiles);
// `context` is the DummyState.
void drawEditorSpecialTile(const RTile *tile, int column, int row, float x, float y, float w, float h, uint8_t userFlag,
                           void *context);
