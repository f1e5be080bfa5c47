// The editor's life cycle, input, per-step logic and drawing. The actions of
// the pause menu and the dialogs are in DummyStateActions.cpp.
#include "editor/DummyState.h"

#include <SDL/SDL_keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/GTileList.h"
#include "gui/GButton.h"
#include "gui/GImage.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "gui/GRadioButton.h"
#include "gui/GuiLoader.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/SpecialTiles.h"
#include "level/TileMap.h"
#include "level/TileTextures.h"
#include "menus/MainMenuState.h"
#include "platform/Input.h"
#include "platform/Video.h"
#include "render/Renderer.h"
#include "render/ResourceQueue.h"
#include "util/Language.h"
#include "util/Log.h"
#include "util/NamedTable.h"
#include "util/Settings.h"

namespace {

const Colour kWhite = {1, 1, 1};
const Colour kStarYellow = {1, 1, 0.2f};
const float kHandleX = 20;     // scroll handle: left edge ...
const float kHandleSize = 96;  // ... and side
const float kHandleBelowToggle = 350;
// 3200 map units shrink to the 96-unit handle.
const float kHandleScale = 0.03f;    // map units to handle units
const float kBackgroundSize = 2200;  // parallax background quad
// The background moves at 0.7 of the camera's pan, so it seems farther away.
const float kParallax = 0.7f;

// Set in create and cleared by the destructor only while it still points here.
DummyState *gEditor = nullptr;  // for the main menu's reset hook

// The main menu opens the own-levels list: the editor loads what is chosen
// there, and starts again with its pause menu and dialogs closed.
void prepareEditorForLoad()
{
    if (!gEditor) return;
    // enter() sees this mode on the next switch and picks up the chosen level.
    gEditor->mode = kEditorFromLoad;
    if (gEditor->pauseOpen) gEditor->closePauseMenu();
    if (gEditor->overlayActive()) gEditor->closeDialog();
}

// Size of the screen the view is fitted to: the pixels the logical screen
// covers (between the bars of a fitted screen), or the logical screen
// without a window.
void screenSize(float *width, float *height)
{
    const Viewport *viewport = currentViewport();
    // Falls back to the logical size when video isn't ready or the viewport has no area, so draw()
    // never divides by a zero height.
    if (videoReady() && viewport->width > 0 && viewport->height > 0) {
        *width = viewport->width;
        *height = viewport->height;
    } else {
        *width = (float)logicalWidth();
        *height = (float)logicalHeight();
    }
}

// A missing button counts as released.
bool held(const GenericElement *button) { return button && button->pressed; }

}  // namespace

DummyState::DummyState() {}

DummyState::~DummyState()
{
    // Only the registered editor removes the hook, so another instance's hook survives.
    if (gEditor == this) {
        gEditor = nullptr;
        setEditorReset(nullptr);
    }
    // The dialogs live outside the GUI tree (they are shown as the overlay).
    setOverlay(nullptr);
    // The dialog panels are not in the GUI tree and are freed here; the overlay is cleared first
    // so it never points at a freed panel.
    for (DialogParts *d : {&exitDialog, &uploadDialog, &discardDialog, &messageDialog, &waitDialog}) delete d->panel;
    if (level) {
        // The shared current level and map are cleared only while they are still this level's.
        if (currentLevel() == level) setCurrentLevel(nullptr);
        if (currentMap() == level->map) setCurrentMap(nullptr);
        delete level;
    }
}

TileMap *DummyState::map() const { return level ? level->map : nullptr; }

void DummyState::requestResources()
{
    // Each texture pointer is filled in when the queue is loaded by loadPendingResources.
    queueTexture("media/pvr/back32.pvr", &backTexture);
    queueTexture("media/pvr/sun-flare.pvr", &flareTexture);
    queueTexture("media/pvr/tiletest1.pvr", &testTexture);
}

void DummyState::create()
{
    gEditor = this;
    setEditorReset(prepareEditorForLoad);
    // The level exists before the GUI loads because findElements reads its tile set for the star
    // icon.
    level = new Level(0);
    setCurrentMap(level->map);
    setCurrentLevel(level);
    view.setMap(level->map);
    view.setSpecialDraw(drawEditorSpecialTile, this);
    newLevel();

    if (NamedTable *table = loadGui("media/EditorGui.xml", guiRoot(), this)) {
        findElements(table);
        // The name table is only needed for lookups in findElements and is deleted after it.
        delete table;
    } else {
        // The element pointers then stay unset; the uses below check most of them before touching
        // them.
        logError("Editor GUI not loaded");
    }
    addUploadButton();
    buildDialogs();
    showToolboxText = lookupTag("SHOW_TOOLBOX");
    hideToolboxText = lookupTag("HIDE_TOOLBOX");
    bindText("SHOW_TOOLBOX", &showToolboxText);
    bindText("HIDE_TOOLBOX", &hideToolboxText);
    // The elements the dodger moves aside while painting near them.
    GenericElement *const dodging[kDodgeElements] = {paintBox, togglePanel, zoomPanel, btnShowPaint, btnPause};
    dodger_.setElements(dodging);
    if (tileList) {
        tileList->fill(level->tileset);
        // Row 0 is selected before setTool, so the first brush is tile 1.
        tileList->setSelection(0);
    }
    setTool(kToolPaint);
}

void DummyState::findElements(NamedTable *table)
{
    // dynamic_cast leaves a member null when the element is missing or of another type.
    btnPause = dynamic_cast<GButton *>(guiElement(table, "btnPause"));
    pauseMenu = dynamic_cast<GPanel *>(guiElement(table, "pauseMenu"));
    btnBack = dynamic_cast<GButton *>(guiElement(table, "btnBack"));
    btnSave = dynamic_cast<GButton *>(guiElement(table, "btnSave"));
    btnLoad = dynamic_cast<GButton *>(guiElement(table, "btnLoad"));
    btnPlay = dynamic_cast<GButton *>(guiElement(table, "btnPlay"));
    btnExit = dynamic_cast<GButton *>(guiElement(table, "btnExit"));
    addBackButton(btnBack);  // closes the menu; without it, Escape opens it
    addBackButton(btnPause);
    paintBox = dynamic_cast<GPanel *>(guiElement(table, "paintBox"));
    togglePanel = dynamic_cast<GPanel *>(guiElement(table, "togglePanel"));
    btnShowPaint = dynamic_cast<GButton *>(guiElement(table, "btnShowPaint"));
    zoomPanel = dynamic_cast<GPanel *>(guiElement(table, "zoomPanel"));
    btnZoomIn = dynamic_cast<GButton *>(guiElement(table, "btnZoomIn"));
    btnZoomOut = dynamic_cast<GButton *>(guiElement(table, "btnZoomOut"));
    rPaint = dynamic_cast<GRadioButton *>(guiElement(table, "rPaint"));
    rErase = dynamic_cast<GRadioButton *>(guiElement(table, "rErase"));
    rScroll = dynamic_cast<GRadioButton *>(guiElement(table, "rScroll"));
    lblStarCount = dynamic_cast<GLabel *>(guiElement(table, "lblStarCount"));
    imgStar = guiElement(table, "imgStar");
    star = guiElement(table, "star");
    replaceTileList(guiElement(table, "tileList"));
    // The star counter shows the tile set's star tile; the decorative star shows the flare.
    if (RTile *starTile = level->tileset ? level->tileset->tileAt(kStarIndex) : nullptr) {
        if (imgStar) imgStar->icon = tileTexture(starTile);
    }
    if (star) star->icon = flareTexture;
}

// The descriptor makes a plain list; the editor's list also shows the tiles.
void DummyState::replaceTileList(GenericElement *loaded)
{
    GList *plain = dynamic_cast<GList *>(loaded);
    GenericElement *parent = plain ? plain->parentElement() : nullptr;
    // Without a GList that has a parent, the loaded element stays as it is.
    if (!plain || !parent) return;
    tileList = new GTileList(this);
    tileList->copyFrom(*plain);
    // The plain list leaves its parent before it is deleted, so the parent keeps no freed pointer.
    parent->removeChild(plain);
    delete plain;
    parent->addChild(tileList);
}

void DummyState::readSettings()
{
    // Any positive value turns an option on; missing keys mean background on, alt-hide off.
    background = getInt(settings(), "vid", "background", 1) > 0;
    altHide = getInt(settings(), "vid", "althide", 0) > 0;
}

void DummyState::enter()
{
    readSettings();
    setPlayTestFlag(true);
    // Drags, pans and painting left over from before leaving are dropped, so the first pointer
    // event starts fresh.
    dragActive = false;
    smoothing = 0;
    painting = false;
    gesturePanning = false;
    dragVelocity[0] = dragVelocity[1] = 0;
    if (mode == kEditorFromSave)
        pickUpSave();
    else if (mode == kEditorFromLoad)
        pickUpLoad();
    // The result is used once: a later return (from a play-test) keeps the level.
    mode = kEditorEditing;
}

void DummyState::setTool(int newTool)
{
    tool = newTool;
    if (tool == kToolPaint) {
        const int row = tileList ? tileList->selection() : -1;
        // Tile rows sit one below tile indexes because index 0 is what the eraser paints: row 0
        // gives brush 1. With no list or no selection the last brush is kept, but never below 1,
        // so coming from the eraser's 0 gives 1.
        brush = row >= 0 ? row + 1 : std::max(brush, 1);
        if (rPaint) rPaint->select();
    } else if (tool == kToolErase) {
        brush = 0;
        if (rErase) rErase->select();
    } else if (rScroll) {
        rScroll->select();
    }
}

void DummyState::selectTileRow(int row)
{
    // Rows outside the list are ignored.
    if (!tileList || row < 0 || row >= tileList->itemCount()) return;
    tileList->setSelection(row);
    setTool(kToolPaint);
    // The paint radio shows the chosen tile as its icon.
    if (rPaint && level->tileset && level->tileset->tileAt(row + 1))
        rPaint->icon = tileTexture(level->tileset->tileAt(row + 1));
}

bool DummyState::paintCell(int column, int row)
{
    TileMap *m = map();
    // Cells outside the map are refused, so a drag past an edge paints nothing.
    if (!m || column < 0 || row < 0 || column >= m->getWidth() || row >= m->getHeight()) return false;
    // The star count follows every change: overwriting a star lowers it, a new star raises it, and
    // a star over a star leaves it alone. At kMaxStars a new star is refused and the map is not
    // changed.
    const bool cellStar = m->getCell(column, row) == kStarIndex;
    const bool brushStar = brush == kStarIndex;
    if (cellStar && !brushStar) level->starCount--;
    if (!cellStar && brushStar) {
        if (level->starCount >= kMaxStars) return false;
        level->starCount++;
    }
    m->setCell(column, row, brush);
    // Any edit clears beaten, so the level must be play-tested again.
    level->beaten = 0;
    return true;
}

bool DummyState::paintAt(float screenX, float screenY)
{
    TileMap *m = map();
    // The pointer goes through the view's current pan and zoom to world units, then to a cell.
    WorldPoint world = view.screenToWorld(screenX, screenY, logicalWidth(), logicalHeight());
    return paintCell(m->columnAtWorld(world.x), m->rowAtWorld(world.y));
}

// Without the toggle button the handle's top is at 10 + 350 = 360.
float DummyState::scrollHandleY() const { return (btnShowPaint ? btnShowPaint->screenY() : 10) + kHandleBelowToggle; }

bool DummyState::inScrollHandle(float x, float y) const
{
    const float top = scrollHandleY();
    return x >= kHandleX && x <= kHandleX + kHandleSize && y >= top && y <= top + kHandleSize;
}

void DummyState::onPointerDown(const PointerEvent &pointer)
{
    // Wheel zoom is handled before the dialog and pause checks, so it works with either open.
    if (pointer.button == kPointerWheelUp || pointer.button == kPointerWheelDown) {  // wheel: a zoom step in or out
        view.zoomBy(pointer.button == kPointerWheelUp ? kEditorZoomStep : 1 / kEditorZoomStep);
        view.clampZoom(kEditorMinZoom, kEditorMaxZoom);
        return;
    }
    if (overlayActive() || pauseOpen) return;
    // Unless alt-hide is on, the dodged elements' places are noted before any dodging.
    if (!altHide) dodger_.remember();
    // A press on the handle, or with the right button, starts a drag that pans the camera every
    // step by its clamped offset from the press point.
    if (inScrollHandle(pointer.fx, pointer.fy) || pointer.button == kPointerRight) {
        dragActive = true;
        dragOrigin[0] = dragCurrent[0] = pointer.fx;
        dragOrigin[1] = dragCurrent[1] = pointer.fy;
        dragVelocity[0] = dragVelocity[1] = 0;
        return;
    }
    // The scroll tool pans by pointer deltas, applied in updateCamera.
    if (tool == kToolScroll) {
        gesturePanning = true;
        gestureLast[0] = pointer.fx;
        gestureLast[1] = pointer.fy;
        return;
    }
    painting = true;
    paintAt(pointer.fx, pointer.fy);
    const RTile *tile = brush > 0 && level->tileset ? level->tileset->tileAt(brush) : nullptr;
    if (tile && tile->unique) {
        // A start or portal stands in one cell: do not drag it along.
        painting = false;
        setTool(kToolScroll);
    }
}

void DummyState::onPointerMove(const PointerEvent &pointer)
{
    if (painting) {
        paintAt(pointer.fx, pointer.fy);
        dodger_.dodge(pointer.fx, pointer.fy, altHide);
    }
    if (dragActive) {
        dragCurrent[0] = pointer.fx;
        dragCurrent[1] = pointer.fy;
        // The offset from the press point is scaled down to kEditorMaxDrag when longer, keeping
        // its direction: an offset of (300, 400), length 500, under a limit of 250 becomes (150,
        // 200).
        float vx = dragCurrent[0] - dragOrigin[0], vy = dragCurrent[1] - dragOrigin[1];
        const float length = std::sqrt(vx * vx + vy * vy);
        if (length > kEditorMaxDrag) {
            vx *= kEditorMaxDrag / length;
            vy *= kEditorMaxDrag / length;
        }
        dragVelocity[0] = vx;
        dragVelocity[1] = vy;
    }
    if (gesturePanning) {
        // Deltas add up until updateCamera applies and clears them, so several moves in one step
        // all count.
        gesturePan[0] += pointer.fx - gestureLast[0];
        gesturePan[1] += pointer.fy - gestureLast[1];
        gestureLast[0] = pointer.fx;
        gestureLast[1] = pointer.fy;
    }
}

void DummyState::onPointerUp(const PointerEvent &pointer)
{
    (void)pointer;
    // A release ends every gesture and puts the dodged elements back.
    painting = false;
    dragActive = false;
    gesturePanning = false;
    dodger_.restore(altHide);
}

void DummyState::onKeyDown(int key)
{
    // A dialog or the pause menu holds the level still (an upload in flight
    // saves it back to its slot when the answer comes).
    if (overlayActive() || pauseOpen) return;
    TileMap *m = map();
    // Each keypad key around 5 shifts the whole map one cell: KP4 by +1 column, KP6 by -1, KP8 by
    // +1 row, KP2 by -1; the corner keys combine both.
    static const struct {
        int key, dx, dy;
    } kShifts[] = {
        {SDLK_KP1, 1, -1}, {SDLK_KP2, 0, -1}, {SDLK_KP3, -1, -1}, {SDLK_KP4, 1, 0},
        {SDLK_KP6, -1, 0}, {SDLK_KP7, 1, 1},  {SDLK_KP8, 0, 1},   {SDLK_KP9, -1, 1},
    };
    for (const auto &s : kShifts) {
        if (key == s.key) {
            m->shift(s.dx, s.dy);
            level->beaten = 0;  // a moved level needs a new play-test
            return;
        }
    }
    switch (key) {
    // + and = share a key, so both zoom in.
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
        view.zoomBy(kEditorZoomStep);
        view.clampZoom(kEditorMinZoom, kEditorMaxZoom);
        break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        view.zoomBy(1 / kEditorZoomStep);
        view.clampZoom(kEditorMinZoom, kEditorMaxZoom);
        break;
    case SDLK_F5:
        quickSave();
        break;
    case SDLK_F7:
        quickLoad();
        break;
    // The number keys go through the radio buttons instead of calling setTool.
    case SDLK_1:
        if (rPaint) rPaint->activate();
        break;
    case SDLK_2:
        if (rErase) rErase->activate();
        break;
    case SDLK_3:
        if (rScroll) rScroll->activate();
        break;
    case SDLK_SPACE:
        toggleToolbox();
        break;
    default:
        break;
    }
}

void DummyState::updateCamera()
{
    MapView *m = &view;
    // Pending pan and pinch are applied once and reset, so each gesture delta counts once; a
    // positive pinch zooms out.
    m->pan(gesturePan[0], gesturePan[1]);
    m->zoomBy(1 - gesturePinch);
    m->clampZoom(kEditorMinZoom, kEditorMaxZoom);
    gesturePan[0] = gesturePan[1] = gesturePinch = 0;

    // smoothing halves its distance to 1 each step of a drag (0, 0.5, 0.75, ...) and shrinks by
    // 0.7 a step afterwards; it sets the flare's alpha.
    smoothing = dragActive ? smoothing + (1 - smoothing) * 0.5f : smoothing * 0.7f;
    float *t = m->camera.translation;
    if (!pauseOpen) {  // while the pause menu is open the arrows walk its buttons
        if (isKeyDown(SDLK_UP) || isKeyDown(SDLK_w)) t[1] += kEditorKeyPan;
        if (isKeyDown(SDLK_DOWN) || isKeyDown(SDLK_s)) t[1] -= kEditorKeyPan;
        if (isKeyDown(SDLK_LEFT) || isKeyDown(SDLK_a)) t[0] += kEditorKeyPan;
        if (isKeyDown(SDLK_RIGHT) || isKeyDown(SDLK_d)) t[0] -= kEditorKeyPan;
    }
    if (dragActive) {
        // A held drag keeps scrolling: each step pans by half the offset, in the opposite
        // direction.
        t[0] += dragVelocity[0] * -0.5f;
        t[1] += dragVelocity[1] * -0.5f;
    }
    // Each translation is clamped into kEditorPanLimit..0; the max/min order only forms that range
    // when the limit is not positive.
    t[0] = std::max(kEditorPanLimit, std::min(t[0], 0.0f));
    t[1] = std::max(kEditorPanLimit, std::min(t[1], 0.0f));

    // A press is one step; held, the step repeats after a delay.
    const int direction = held(btnZoomIn) ? 1 : held(btnZoomOut) ? -1 : 0;
    // Frames are counted from 1 while a button is held; with delay D and repeat R the steps fire
    // at frames 1, D+R, D+2R and so on. Releasing resets the count to 0, and no step fires then.
    zoomHeldFrames = direction ? zoomHeldFrames + 1 : 0;
    const int late = zoomHeldFrames - kEditorZoomDelay;
    if (zoomHeldFrames == 1 || (late > 0 && late % kEditorZoomRepeat == 0))
        m->zoomBy(direction > 0 ? kEditorZoomStep : 1 / kEditorZoomStep);
    // The steps above may pass a limit by a fraction of a step.
    m->clampZoom(kEditorMinZoom, kEditorMaxZoom);
}

void DummyState::update()
{
    // Nothing runs before create has made the level.
    if (!level) return;
    updateCamera();
    if (lblStarCount) {
        char text[32];
        // Shows the star count over kMaxStars.
        snprintf(text, sizeof text, "%d/%d", level->starCount, kMaxStars);
        lblStarCount->setText(text);
    }
    // The spinner turns 20 degrees a step and the star 3, each kept below 360; the spinner turns
    // the wait dialog's spare element.
    spinnerAngle += 20;
    if (spinnerAngle >= 360) spinnerAngle -= 360;
    if (waitDialog.spare) waitDialog.spare->angle = spinnerAngle;
    starAngle += 3;
    if (starAngle >= 360) starAngle -= 360;
}

void DummyState::draw()
{
    if (!level) return;
    MapView *m = &view;
    float w, h;
    screenSize(&w, &h);
    // The screen's width-to-height ratio against 5:3 (800 x 480), clamped to 0.8..1.0667: 800 x
    // 480 gives 1, 4:3 gives 0.8, 16:9 about 1.0667.
    const float shape = std::max(0.8f, std::min((w / h) / 1.6666666f, 1.0666699f));
    m->aspect = 1.0f / shape;
    // The depth before applyView lets popTransforms remove just what the view pushed, so the
    // handle is drawn in screen units.
    const int depth = transformDepth();
    m->applyView();
    const float *t = m->camera.translation;
    if (background && backTexture) {
        setBlendMode(Opaque);
        // The background starts at -600 and moves 0.7 of the camera's translation the other way.
        drawQuad(backTexture, -600 + t[0] * -kParallax, -600 + t[1] * -kParallax, kBackgroundSize, kBackgroundSize,
                 &kWhite, 1);
    }
    setBlendMode(Alpha);
    m->drawVisible(logicalWidth(), logicalHeight(), false);
    popTransforms(transformDepth() - depth);
    drawScrollHandle();
}

void DummyState::drawScrollHandle()
{
    const float top = scrollHandleY();
    setBlendMode(Alpha);
    drawQuad(nullptr, kHandleX, top, kHandleSize, kHandleSize, &kWhite, 0.2f);
    // The handle stands for the whole 50 x 50 map at 3 % (3200 units in 96):
    // the part on the screen is marked inside it.
    const MapView *m = &view;
    const float *t = m->camera.translation;
    // A zoom of 0 or less counts as 1, so the division below never fails.
    const float zoom = m->camera.scale[1] > 0 ? m->camera.scale[1] : 1;
    // The marked rectangle is the visible area (screen size over zoom) at 3 %, centred at the
    // handle's left and top edges shifted by the camera translation; at zoom 1 an 800 x 480 screen
    // marks 24 x 14.4.
    const float w = logicalWidth() / zoom * kHandleScale, h = logicalHeight() / zoom * kHandleScale;
    const float cx = kHandleX - t[0] * kHandleScale, cy = top - t[1] * kHandleScale;
    drawQuad(nullptr, cx - w / 2, cy - h / 2, w, h, &kWhite, 0.3f);
    // The flare shows at the drag's press point only while smoothing is above 0.05.
    if (smoothing > 0.05f) drawCentred(flareTexture, dragOrigin[0], dragOrigin[1], 23, 0, &kWhite, smoothing);
}

void drawEditorSpecialTile(const RTile *tile, int column, int row, float x, float y, float w, float h, uint8_t userFlag,
                           void *context)
{
    (void)column, (void)row, (void)h, (void)userFlag;
    const DummyState *editor = static_cast<const DummyState *>(context);
    // cy and half use w, so tiles are drawn as squares.
    const float cx = x + w / 2, cy = y + w / 2, half = w / 2;
    const Colour own = {tile->colour[0], tile->colour[1], tile->colour[2]};
    setBlendMode(Alpha);
    if (tile->id == kStarId) {
        // Stars spin with the editor's starAngle and are tinted yellow; with no editor they stay
        // unrotated.
        drawCentred(tileTexture(tile), cx, cy, half, editor ? editor->starAngle : 0, &kStarYellow, 1);
        return;
    }
    drawCentred(tileTexture(tile), cx, cy, half, 0, &own, 1);
    // Portal entrances, ids from kFirstPortalInId up to but not including kFirstPortalOutId, get
    // the flare over them in the tile's own colour.
    if (tile->id >= kFirstPortalInId && tile->id < kFirstPortalOutId && editor && editor->flareTexture)
        drawCentred(editor->flareTexture, cx, cy, half, 0, &own, 1);
}
