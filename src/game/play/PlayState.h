// PlayState ("play-state"): the screen on which one level is played. Created
// once, re-entered for every start, restart or next level. It owns the play
// logic (PlaySim), feeds it one PlayInput per frame built from keys, buttons,
// pointer and joystick, and keeps the view: the drawn map and its camera,
// the ball's drawing, the leaf layers, the overlay widgets, colours and
// sounds. The whole state runs without a window.
#pragma once

#include <string>

#include "StateNames.h"
#include "app/GameState.h"
#include "level/MapView.h"
#include "play/GBall.h"
#include "play/GhostTrack.h"
#include "play/LeafLayer.h"
#include "play/LiveControls.h"
#include "play/PlaySim.h"
#include "play/PlayWidgets.h"
#include "play/ResultsPanel.h"
#include "play/WatchBar.h"
#include "play/WatchMode.h"
#include "render/Renderer.h"

class Level;
class RTile;
class RTileSet;
class TileMap;
class GenericElement;
struct AnimSlot;
struct Sound;
struct Texture;

// SDL 1.2 key codes the play screen reacts to.
enum PlayKey {
    kKeyLeft = 276,
    kKeyRight = 275,
    kKeySteerLeft = 'a',
    kKeySteerRight = 'd',
    kKeyRewind = 'q',
    kKeyForward = 'e',
    kKeyResume = 'r',
    kKeyOnscreen = 'o',
    kKeyZoomIn = '+',
    kKeyZoomInPlain = '=',  // the + key without Shift
    kKeyZoomOut = '-',
    kKeyPadPlus = 270,
    kKeyPadMinus = 269,
    kKeyWatchPause = 'p',  // pauses a watched run (as Space does)
    kKeySpace = ' ',
};

class PlayState : public GameState {
public:
    PlayState();
    ~PlayState() override;

    const char *name() const override { return kStatePlay; }   // 0
    void requestResources() override;                          // 1
    void enter() override;                                     // 2
    void update() override;                                    // 5
    void create() override;                                    // 6
    void draw() override;                                      // 7
    void readSettings() override;                              // 8
    void onGuiEvent(const GuiEvent &event) override;           // 9
    void onSuspend() override;                                 // 11
    void onKeyDown(int key) override;                          // 13
    void onKeyUp(int key) override;                            // 14
    void onPointerMove(const PointerEvent &pointer) override;  // 15
    void onPointerDown(const PointerEvent &pointer) override;  // 16
    void onPointerUp(const PointerEvent &pointer) override;    // 17

    // 12: the answer to a run sent to a board.
    void onEvent(const GSEvent &event, bool isCurrent, int flag) override;

    // Puts the level back to its start.
    void resetLevel();
    // The level-complete flow.
    void completeLevel();
    // The results panel: opened on completion, closed by a new run; true
    // when the widget belonged to it and its action was taken.
    void openResults(int previousBest);
    void closeResults();
    bool takeResultAction(GenericElement *sender);
    void showNextButton();
    void showVoteButtons();
    void hidePauseOverlay();
    // The answer to a vote from the pause menu: thanks, or that it was not sent.
    void showVoteAnswer(bool accepted);
    // Results' "Submit to board": the last run to the online level's board.
    void submitRun();
    void awardFeat(const char *text, int points) { ::awardFeat(scoring, text, points); }

    // Overlay actions that the buttons, keys and joystick share.
    void pause();
    void resume();
    void startRewind();   // btnRevBack activated
    void startForward();  // btnRevFwd activated
    bool resumeLive();    // btnPlay activated; false when refused
    // The player's zoom by `steps` (positive: closer), kept in its range.
    void zoomView(int steps);

    // The pause menu's gravity check box and the on-screen controls key.
    void switchGravity(bool on);
    void toggleOnscreenControls();

    // Kept runs: watching one from its start (the level must be the one
    // played), and the results' and watch bar's buttons; true when the
    // widget was theirs.
    void startWatching(const Replay &run);
    bool takeRunAction(GenericElement *sender);
    const char *backState() const;

    // Resources
    Texture *ballTexture;
    Texture *backgroundTexture;
    Texture *flareTexture;
    Texture *clockTexture;
    Texture *leafTexture;
    Texture *starIconTexture;
    Sound *bellSound, *finishSound, *errorSound, *jumpSound, *portalSound, *impactSound;

    // The play logic and the parts of it the screen reads by name
    PlaySim sim;
    BallBody &ball;
    BlackBox &recorder;      // 300 frames
    Scoring &scoring;        // score, bonus timer, feat counters, messages, feat texts
    PlayControls &controls;  // steering, charge, drag, portal transit
    StarTable &stars;
    bool &finished;
    int &rewindMode;  // 0 live, -1 back, 1 forward, -2 halted in the recording
    int &frameCount;  // frames of live play
    int &elapsedMs;   // frameCount x 1000 / 60

    // Level and objects
    Level *level;           // the game-wide current level, not owned
    RTileSet *tileset;      // not owned
    TileMap *map;           // owned, 50 x 50 drawn copy
    MapView mapView;        // camera and drawing of the play map
    GBall ballSprite;       // the ball's drawing
    LeafLayer leavesBack;   // 6 leaves
    LeafLayer leavesFront;  // 4 leaves
    PlayWidgets widgets;
    ResultsPanel results;  // the summary over a finished level

    // Kept runs
    uint32_t runChecksum;  // levelRunChecksum() of the level played
    WatchMode watch;       // feeding a kept run instead of live input
    bool viewerRewind;     // the watcher rewound: the recorded input waits
    bool watchingBoard;    // the run watched came from a level's board
    WatchBar watchBar;
    GhostTrack ghost;  // empty unless racing a ghost
    Replay ghostRun;   // the run behind it, kept for Retry
    GBall ghostSprite;

    // Play status
    bool paused;
    JoyMapping joy;
    int sensitivity;      // the `sensitivity` setting, percent
    PlayInput input;      // being gathered for the next frame
    PlayInput lastInput;  // what the last frame ran with (presses included)
    bool skipNextEnter;
    bool waitingForVote;
    bool recordFlag;
    int finishCooldown;  // frames before the finish refusal sound may play again
    float viewZoom;      // the player's zoom, kPlayerZoomMin..kPlayerZoomMax (view only)

    // Cheats (section `cheat` of the state parameters)
    bool cheatBoxMode, cheatGravity, cheatPogoStep, cheatCrimSun;
    // Display settings
    bool lighting, flyers, background, sun;
    bool sunFlare;  // chkFlare; read by nothing else

    // Drawing values
    float jumpDisplay;     // displayed charge, follows the charge
    Colour jumpColour;     // charging red .. ready green
    Colour playerColour;   // the player's ball colour
    Colour starsColour;    // colour of the stars line
    Colour starsTarget;    // ... and its target
    float completionFade;  // 0..1 once finished
    float clockSwing;      // -20..20 degrees
    AnimSlot *clockSlot;   // drives clockSwing; held while frozen
    float dragAlpha;
    float dragPhases[5];
    float spinnerAngle;      // busy spinner, turned by the overlay
    std::string levelTitle;  // title card texts
    std::string levelAuthor;
    std::string byText;  // "by" between them, TITLE_BY

private:
    void loadLevel();
    PlaySetup currentSetup() const;
    void resetView();
    void onFinished();
    void onTimeUp();
    void placeOverlayForPlay();
    void freezeClock(bool frozen);
    void pressJoystickButtons();
    void updateBallColour();
    void gatherInput();
    void showFrame();
    bool takeEvents();
    void showRewindButtons();
    void followLeaves(int direction);
    void endDrag() { controls.dragActive = false; }
    bool keyHeldOrButton(int key, GenericElement *button) const;
    void updateDragArrows();
    void logicFrame();
    void watchInput();
    void startRequestedRun();
    void keepFinishedRun();
    void keyWhileWatching(int key);
    static void moveCamera(void *context);
    static void resetCamera(void *context);

    bool joystickButtonsDown[16];  // joystick 0 buttons of the last frame
    bool jumpButtonDown;           // the joystick's jump button in the last live frame
};

// Watches the replay file at `path` (a run of the level `levelId`) on the
// play screen; false when the file does not read. The play screen loads
// the level as for a play, and plays it live when the run is not of it.
bool watchRunFile(const char *path, int levelId);
