// The play state: creation, entering, loading the level and putting it back
// to its start.
#include "play/PlayState.h"

#include <cstring>

#include "app/StateManager.h"
#include "gui/GButton.h"
#include "gui/GCheckBox.h"
#include "gui/GenericElement.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/TileMap.h"
#include "level/TileTextures.h"
#include "online/NetInterface.h"
#include "platform/AnimSlot.h"
#include "platform/Input.h"
#include "platform/SoundManager.h"
#include "play/PlayOverlay.h"
#include "play/PlayView.h"
#include "play/RunKeeper.h"
#include "render/ResourceQueue.h"
#include "util/Language.h"
#include "util/Log.h"
#include "util/NamedTable.h"
#include "util/Settings.h"

namespace {

// The play map is built 50 by 50 cells whatever the level's own size. fillPlayMap clears it before
// each copy, so a smaller level shows no cells left over from a larger one played before it.
const int kMapSize = 50;
// The stars line starts at this colour, and resetView puts both the colour and its target back to
// it on every start.
const Colour kStarsNormal = {1, 1, 0.8f};
const Colour kChargingColour = {1, 0, 0};

Texture *gUnusedTexture = nullptr;  // receives the requested tile atlas

// A cheat counts as on only when its key in section "cheat" of the state parameters is a positive
// integer. A missing key reads as 0, so the cheat is off.
bool cheatOn(const char *key) { return getInt(params(), "cheat", key, 0) > 0; }

// The play map holds only this level's cells: whatever an earlier, larger
// level left outside this one's area goes first.
void fillPlayMap(const TileMap *from, TileMap *to)
{
    // The clear comes first so that copyInto then lays the level's cells over an empty map.
    to->clear();
    // Every cell of the destination gets a plain white tint (1, 1, 1), not only the cells that are
    // copied. Cells outside the new level's area therefore keep no tint from an earlier level.
    for (int r = 0; r < to->getHeight(); ++r)
        for (int c = 0; c < to->getWidth(); ++c) to->setTint(c, r, 1, 1, 1);
    from->copyInto(to);
}

}  // namespace

PlayState::PlayState()
    : ballTexture(nullptr), backgroundTexture(nullptr), flareTexture(nullptr), clockTexture(nullptr),
      leafTexture(nullptr), starIconTexture(nullptr), bellSound(nullptr), finishSound(nullptr), errorSound(nullptr),
      jumpSound(nullptr), portalSound(nullptr), impactSound(nullptr), sim(), ball(sim.ball), recorder(sim.recorder),
      scoring(sim.scoring), controls(sim.controls), stars(sim.stars), finished(sim.finished),
      rewindMode(sim.rewindMode), frameCount(sim.frameCount), elapsedMs(sim.elapsedMs), level(nullptr),
      tileset(nullptr), map(nullptr), leavesBack(6), leavesFront(4), widgets(), runChecksum(0), viewerRewind(false),
      watchingBoard(false), paused(false), joy(kDefaultJoyMapping), sensitivity(100), input(), lastInput(),
      skipNextEnter(false), waitingForVote(false), recordFlag(false), finishCooldown(0), viewZoom(1.0f),
      cheatBoxMode(false), cheatGravity(false), cheatPogoStep(false), cheatCrimSun(false), lighting(true), flyers(true),
      background(true), sun(true), sunFlare(true), jumpDisplay(1), jumpColour(kChargingColour), playerColour{1, 1, 1},
      starsColour(kStarsNormal), starsTarget(kStarsNormal), completionFade(0), clockSwing(-20), clockSlot(nullptr),
      dragAlpha(0), dragPhases{0.2f, 0.4f, 0.6f, 0.8f, 0}, spinnerAngle(0), joystickButtonsDown(), jumpButtonDown(false)
{
    // The sim calls these static functions through the hook, with this state as the context, to
    // move the camera at its fixed points of a frame. The camera arrays themselves are handed over
    // later, in create().
    sim.view.moveCamera = moveCamera;
    sim.view.resetCamera = resetCamera;
    sim.view.context = this;
}

// Widgets inside the GUI tree go with it (GameState); the spinner and the
// dialogs live outside it while not shown as the overlay.
PlayState::~PlayState()
{
    // The overlay is cleared before any dialog is deleted, so none of them stays set as the
    // overlay. Widget pointers that are null, because their id was missing, are skipped by the
    // loop.
    setOverlay(nullptr);
    for (GenericElement *loose : {widgets.spinner, widgets.restartDialog, widgets.exitDialog, widgets.voteDialog})
        if (loose && !loose->parent) delete loose;
    delete widgets.table;
    delete map;
}

void PlayState::requestResources()
{
    // These pointers are filled in by the resource queue. resetView sets the ball and ghost
    // textures again on every start, so the sprites pick up whatever the pointers hold at that
    // time.
    queueTexture("media/pvr/ball-64-all.pvr", &ballTexture);
    queueTexture("media/pvr/back32.pvr", &backgroundTexture);
    queueTexture("media/pvr/sun-flare.pvr", &flareTexture);
    queueTexture("media/pvr/clock-64.pvr", &clockTexture);
    queueTexture("media/pvr/autumn-leaf-32.pvr", &leafTexture);
    queueTexture("media/pvr/tiletest1.pvr", &gUnusedTexture);
}

void PlayState::create()
{
    bellSound = loadSound("media/sfx/bell.ogg", 1);
    finishSound = loadSound("media/sfx/finish.ogg", 1);
    errorSound = loadSound("media/sfx/error.ogg", 1);
    jumpSound = loadSound("media/sfx/jump.ogg", 1);
    portalSound = loadSound("media/sfx/portal-in.ogg", 1);
    // Without a tileset, only an error is logged. The tile size then falls back to 64 pixels, and
    // resetLevel returns early, so nothing is loaded.
    tileset = currentTileSet();
    if (!tileset) logError("Play state created without a tileset");
    map = new TileMap(kMapSize, kMapSize, tileset);
    mapView.setMap(map);
    mapView.setSpecialDraw(drawPlaySpecialTile, this);
    RTile *star = tileset ? tileset->findTile("star") : nullptr;
    starIconTexture = tileTexture(star);

    // The ball is drawn at the centre of cell (3, 3), which is where it starts when the map has no
    // start tile. With 64-pixel tiles, 3.5 × 64 = 224 on each axis.
    const float T = tileset ? (float)tileset->getTileWidth() : 64.0f;
    const float TH = tileset ? (float)tileset->getTileHeight() : 64.0f;
    ballSprite.setTexture(ballTexture);
    ballSprite.setSize(T, TH);
    ballSprite.setPosition(3.5f * T, 3.5f * TH);
    // The sprite reads the logic's own grid, not the drawn map.
    ballSprite.grid = &sim.grid;
    impactSound = loadSound("media/sfx/bang.ogg", 1);
    // The sim's recorder stores the camera's translation and scale through these pointers, so a
    // rewind winds the camera back along with the ball.
    sim.view.cameraTranslation = mapView.camera.translation;
    sim.view.cameraScale = mapView.camera.scale;

    clockSlot = allocSlot(animPool());
    float *swing[1] = {&clockSwing};
    const float to[1] = {20};
    startSlot(clockSlot, 1, swing, to, 1.0f / 60, kAnimPingPong, true);

    // Joystick control needs a device 0 with more than three axes. readSettings also turns it off
    // when the on-screen controls are on.
    if (deviceCount() > 0 && device(0).axisCount > 3) controls.joystickControl = true;
    controls.dragOrigin[0] = 400;
    controls.dragOrigin[1] = 240;

    createPlayOverlay(*this);  // missing ids are logged by the loader and stay null
    results.create(*this);
    watchBar.create(*this);
    ghostSprite.setTexture(ballTexture);
    ghostSprite.setSize(T, TH);
    ghostSprite.setLighting(false);
    // Escape: the results' Back, then the watch bar's, then resume from the
    // pause menu, then pause.
    addBackButton(results.btnBack);
    addBackButton(watchBar.btnBack);
    addBackButton(widgets.btnResume);
    addBackButton(widgets.btnPause);
    setupPlayLeaves(leavesBack, leavesFront, leafTexture);
    // Each feat text is bound to its tag, so it can follow the language, and is also filled at
    // once with the current lookup.
    for (int i = 0; i < kFeatTextCount; ++i) {
        bindText(kFeatTags[i], &scoring.texts[i]);
        scoring.texts[i] = lookupTag(kFeatTags[i]);
    }
    bindText("TITLE_BY", &byText);
    byText = lookupTag("TITLE_BY");
    // The level is put to its start here as well, so the screen is in a consistent state before
    // the first enter.
    resetLevel();
}

void PlayState::readSettings()
{
    SettingsStore &store = settings();
    // Each display setting is on unless its stored value is 0 or below; the default is 1.
    lighting = getInt(store, "vid", "lighting", 1) > 0;
    flyers = getInt(store, "vid", "flyers", 1) > 0;
    background = getInt(store, "vid", "background", 1) > 0;
    sun = getInt(store, "vid", "sun", 1) > 0;
    bool onscreen = false;
    readControlSettings(joy, &sensitivity, &onscreen, store);
    // The setting is a percentage. For example, 150 becomes a factor of 1.5.
    controls.sensitivity = sensitivity / 100.0f;
    controls.onscreenControls = onscreen;
    controls.joystickControl = deviceCount() > 0 && device(0).axisCount > 3 && !controls.onscreenControls;
}

void PlayState::loadLevel()
{
    // With no current level, the map is emptied and the title and author keep their earlier
    // values, because the function returns before they are set.
    level = currentLevel();
    if (!level) {
        logError("No level to play");
        map->clear();
        return;
    }
    // Outside a play test, the level is read again from the slot browser's path. A missing path or
    // a failed read leaves an empty map, and play still goes on. In a play test, the level's map
    // is copied exactly as it stands.
    if (!playTestFlag()) {
        const char *path = getText(params(), kParamsSlotBrowser, "path", nullptr);
        if (!path || !level->loadLevel(path))
            map->clear();
        else
            fillPlayMap(level->map, map);
        mapView.specialDrawUserFlag = 0;
        logInfo("MAP LOAD : %s", path ? path : "(null)");
    } else {
        fillPlayMap(level->map, map);
    }
    levelTitle = level->title;
    levelAuthor = level->author;
}

void PlayState::enter()
{
    // The clear colour is set even when the rest of the entry is skipped.
    if (!background) setClearColour(currentViewport(), 0.0f, 0.2f, 0.0f);
    // skipNextEnter is set before the switch to the options screen. Coming back from options
    // therefore keeps the run going as it was, with no reload and no reset.
    if (skipNextEnter) {
        skipNextEnter = false;
        return;
    }
    cheatBoxMode = cheatOn("boxmode");
    ballSprite.boxMode = cheatBoxMode ? 1 : 0;
    // The order matters. The level is loaded into map first, then the requested run is set up, and
    // resetLevel at the end loads the sim from that map.
    if (map) loadLevel();
    startRequestedRun();
    if (!lighting) ballSprite.setLighting(false);
    float colour[3];
    ballColour(colour);
    playerColour = {colour[0], colour[1], colour[2]};
    if (deviceCount() > 0) setDeviceScale(0, controls.sensitivity);
    playGameMusic();
    // The edit button leads back to the editor in a play test, and to the level list otherwise.
    if (widgets.btnEdit) widgets.btnEdit->setText(lookupTag(playTestFlag() ? "EDITOR" : "CHOOSE_LEVEL"));
    resetLevel();
}

// The settings and cheats the play logic runs with.
PlaySetup PlayState::currentSetup() const
{
    // A watched run does not use these settings; resetLevel loads the sim with the run's own flags
    // and sensitivity. For example, joystick control plus the gravity cheat gives flags
    // kReplayJoystick | kReplayCheatGravity, with sensitivity 100.
    PlaySetup setup;
    setup.sensitivity = (uint16_t)sensitivity;
    if (controls.joystickControl) setup.flags |= kReplayJoystick;
    if (controls.onscreenControls) setup.flags |= kReplayOnscreen;
    if (cheatGravity) setup.flags |= kReplayCheatGravity;
    if (cheatPogoStep) setup.flags |= kReplayCheatPogoStep;
    if (cheatCrimSun) setup.flags |= kReplayCheatCrimSun;
    if (cheatBoxMode) setup.flags |= kReplayCheatBoxMode;
    return setup;
}

void PlayState::moveCamera(void *context)
{
    PlayState &state = *static_cast<PlayState *>(context);
    // Clamping comes after the update, so the player's zoom and the ball's movement can never
    // carry the view past its bounds.
    updateCamera(state.mapView, state.ball, state.rewindMode, state.viewZoom);
    clampCamera(state.mapView.camera);
}

void PlayState::resetCamera(void *context)
{
    PlayState &state = *static_cast<PlayState *>(context);
    // The map is centred on the ball by moving it the opposite way. Depth is set to 0, and the
    // scale is left untouched.
    state.mapView.camera.translation[0] = -state.ball.x;
    state.mapView.camera.translation[1] = -state.ball.y;
    state.mapView.camera.translation[2] = 0;
}

void PlayState::placeOverlayForPlay()
{
    // The left and right buttons appear only for a player using on-screen controls, and never
    // while a run is being watched.
    if (controls.onscreenControls && !watch.active()) {
        showNow(widgets.btnLeft);
        showNow(widgets.btnRight);
    }
    hideNow(widgets.btnVoteUp);
    hideNow(widgets.btnVoteDown);
    hideNow(widgets.btnOptions);
}

void PlayState::resetLevel()
{
    // This happens when the state was created without a tileset. Nothing is loaded, and resetView,
    // which reads the tileset, is never reached.
    if (!map || !tileset) return;  // created without a tileset: nothing to play
    // The cheats are read again on each reset, before currentSetup uses them.
    cheatGravity = cheatOn("gravity");
    cheatPogoStep = cheatOn("pogostep");
    cheatCrimSun = cheatOn("crimsun");
    // A watched run plays with its recorded flags and sensitivity, not the player's. The watch is
    // restarted and attached after load, which puts the sim back to its start. Clearing
    // viewerRewind lets the recorded input feed the frames again.
    if (watch.active()) {
        PlaySetup setup;
        setup.flags = watch.run().flags;
        setup.sensitivity = watch.run().sensitivity;
        sim.load(*map, setup);
        watch.restart();
        watch.attach(sim);
        viewerRewind = false;
    } else {
        // A live start builds the setup from the current settings, and beginRun starts keeping the
        // new run under the level's checksum with that same setup.
        sim.load(*map, currentSetup());
        beginRun(runChecksum, currentSetup());
    }
    // The view is reset after the sim is loaded, because it reads sim.hasStart and the ball's new
    // position.
    resetView();
}

// The screen's side of a level put back to its start.
void PlayState::resetView()
{
    waitingForVote = false;
    // The clock's hold is released only when the map has a start tile.
    if (sim.hasStart && clockSlot) clockSlot->held = 0;
    recordFlag = false;
    hideNow(widgets.btnNext);
    closeResults();

    // The tileset cannot be null here, because resetLevel returns before this call when it is.
    const float T = (float)tileset->getTileWidth(), TH = (float)tileset->getTileHeight();
    ballSprite.setTexture(ballTexture);
    ballSprite.setSize(T, TH);
    ballSprite.follow(ball);
    // The ghost is the same ball, drawn translucent and unlit.
    ghostSprite.setTexture(ballTexture);
    ghostSprite.setSize(T, TH);
    ghostSprite.setLighting(false);
    ballSprite.colour = playerColour;
    if (widgets.chkGravity) widgets.chkGravity->setChecked(true);

    paused = false;
    hideNow(widgets.btnRevFwd);
    hideNow(widgets.btnPlay);
    completionFade = 0;
    // The drag is ended and both inputs are cleared, so nothing gathered before the reset reaches
    // the first frame of the new run.
    endDrag();
    input = lastInput = PlayInput();
    jumpDisplay = 1.0f;
    jumpColour = kChargingColour;
    starsColour = starsTarget = kStarsNormal;
    finishCooldown = 0;
    placeOverlayForPlay();
}

void PlayState::draw() { drawPlayScreen(*this); }
