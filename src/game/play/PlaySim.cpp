/*
 * Runs one play of a level from plain inputs. load() fills the 50 x 50 grid and calls reset().
 * reset() places the ball on the start tile, registers the recorded variables and scans stars and
 * exit portals. step() applies the frame's presses and halts a rewind whose button is released. It
 * then either moves the recorder one frame or runs a live frame: steering, leaving the map, stars,
 * tile effects, the finish check, ball or portal motion, counters and recording. Outcomes go out
 * as `events`; the camera moves only through the view's optional callbacks.
 */
#include "play/PlaySim.h"

#include <cmath>

#include "level/Level.h"
#include "level/SpecialTiles.h"
#include "level/TileKinds.h"
#include "level/TileMap.h"

// The play screen copies the level into an empty 50 x 50 map: the same as
// the level's own first 50 x 50 cells with empty cells past its size.
void fillLevelGrid(PlayGrid &grid, const Level &level, const RTileSet &tileset)
{
    fillPlayGrid(grid, *level.map, tileset);
}

// Resuming is refused in column 0, row 0 and the last row(s), and the fall rewind in leaveMap
// steps back past such cells.
bool resumableCell(const int cell[2]) { return cell[0] >= 1 && cell[0] <= 49 && cell[1] >= 1 && cell[1] <= 48; }

// The grid and the stars are set in the body, not zeroed first.
PlaySim::PlaySim()
    : ball(), controls(), scoring(), recorder(kRecorderFrames), events(), view(), setup(), recording(true),
      recordingMissed(false), drawn(true), finished(false), hasStart(false), rewindMode(kRewindLive), frameCount(0),
      elapsedMs(0), frame(kFrameNone), rewindStep(0), finishLook(kFinishNormal)
{
    initBallBody(ball);
    initControls(controls);
    initScoring(scoring);
    clearStars(stars);
    grid.empty = PlayCell();
    for (auto &column : grid.cells)
        for (PlayCell &cell : column) cell = grid.empty;
}

void PlaySim::load(TileMap &map, const PlaySetup &setup)
{
    fillPlayGrid(grid, map);
    this->setup = setup;
    reset();
}

void PlaySim::load(const PlayGrid &source, const PlaySetup &setup)
{
    grid = source;
    this->setup = setup;
    reset();
}

// Column by column, the first start tile.
void PlaySim::findStart(int *column, int *row)
{
    *column = 3;
    *row = 3;
    hasStart = false;
    // When there are several start tiles, the lowest column wins, and then the lowest row.
    for (int c = 0; c < kPlayMapSize; ++c) {
        for (int r = 0; r < kPlayMapSize; ++r) {
            if (grid.cells[c][r].index == kStartIndex) {
                *column = c;
                *row = r;
                hasStart = true;
                return;
            }
        }
    }
}

void PlaySim::registerChannels()
{
    // Starts the channel list over. scanMap() appends the star channels after these, so reset()
    // must call this first.
    recorder.resetCursor();
    recorder.clearChannels();
    recorder.addIntChannel(&frameCount);
    recorder.addIntChannel(&scoring.score);
    recorder.addIntChannel(&stars.collected);
    recorder.addIntChannel(&scoring.airFrames);
    recorder.addIntChannel(&scoring.jumpFrames);
    recorder.addIntChannel(&scoring.airStars);
    recorder.addIntChannel(&scoring.freefallCooldown);
    recorder.addIntChannel(&scoring.bonusTimer);
    recorder.addVec2Channel(&ball.x);  // x and y are adjacent floats
    recorder.addVec2Channel(ball.velocity);
    recorder.addVec2Channel(controls.transit.entry);
    recorder.addVec2Channel(controls.transit.exit);
    // The camera channels exist only when the view supplies their pointers.
    if (view.cameraTranslation) recorder.addVec3Channel(view.cameraTranslation);
    if (view.cameraScale) recorder.addVec3Channel(view.cameraScale);
    recorder.addFloatChannel(&controls.jumpCharge);
    recorder.addFloatChannel(&ball.scale);
    recorder.addFloatChannel(&ball.alpha);
    recorder.addFloatChannel(&controls.transit.t);
    recorder.addIntChannel(&controls.transit.pair);
}

// Only the listed stars' cells of the star grids are ever set (stars are
// added, collected and restored by the list): clearing those few empties
// the grids without wiping both of them whole.
static void emptyStars(StarTable &table)
{
    for (int i = 0; i < table.starCount; ++i) {
        table.starState[table.stars[i].column][table.stars[i].row] = 0;
        table.starScale[table.stars[i].column][table.stars[i].row] = 0;
    }
    table.starCount = table.collected = table.fading = 0;
    table.pulse = table.slow = table.angle = 0;
}

// Stars (with their two recorder channels each) and the exit portals.
void PlaySim::scanMap()
{
    emptyStars(stars);
    // -1 marks a portal pair without an exit.
    for (auto &exit : controls.exitPortal) exit[0] = exit[1] = -1;
    // Row by row, as far as the grid's cells were filled in (the rest is empty).
    for (int r = 0; r < grid.usedRows && r < kPlayMapSize; ++r) {
        for (int c = 0; c < grid.usedColumns && c < kPlayMapSize; ++c) {
            int id = grid.cells[c][r].id;
            // When addStar refuses a star, no channels are added for it.
            if (id == kTileStar && addStar(stars, c, r)) {
                recorder.addFloatChannel(&stars.starScale[c][r]);
                recorder.addIntChannel(&stars.starState[c][r]);
            } else if (id >= kTilePortalOut1 && id < kTilePortalOut1 + kPortalPairs) {
                controls.exitPortal[id - kTilePortalOut1][0] = c;
                controls.exitPortal[id - kTilePortalOut1][1] = r;
            }
        }
    }
}

void PlaySim::reset()
{
    controls.keySteer = 0;
    // The setting is a percentage: 100 gives a factor of 1.
    controls.sensitivity = setup.sensitivity / 100.0f;
    controls.joystickControl = cheat(kReplayJoystick);
    controls.onscreenControls = cheat(kReplayOnscreen);
    controls.pogostep = cheat(kReplayCheatPogoStep);
    int column, row;
    findStart(&column, &row);

    const float T = (float)grid.tileWidth, TH = (float)grid.tileHeight;
    ball.width = T;
    ball.cell[0] = column;
    ball.cell[1] = row;
    // The ball is centred in its cell, e.g. column 3 with T = 64 gives x = 224.
    ball.x = (column + 0.5f) * T;
    ball.y = (row + 0.5f) * TH;
    ball.gravity[0] = 0;
    ball.gravity[1] = cheat(kReplayCheatGravity) ? 0.08f : 0.15f;
    controls.twoAxisControl = false;
    ball.damping[0] = ball.damping[1] = 0.995f;
    ball.velocity[0] = ball.velocity[1] = 0;
    ball.scale = 1;
    ball.alpha = 1;
    ball.onGround = 0;
    ball.contact = 0;

    frameCount = 0;
    elapsedMs = 0;
    controls.transit.t = 0;
    controls.transit.pair = -1;
    registerChannels();
    scanMap();
    resetScoring(scoring);
    finished = false;
    recordingMissed = false;
    controls.dragActive = false;
    rewindMode = kRewindLive;
    // Resets start each play with a full jump charge.
    controls.jumpCharge = 1.0f;
    finishLook = kFinishNormal;
    // The camera reset is optional; without a callback the view keeps its place.
    if (view.resetCamera) view.resetCamera(view.context);
}

void PlaySim::startRewind()
{
    if (finished) return;
    // Without a recording there is nothing to rewind; play stays live and the miss is only
    // flagged.
    if (!recording) {
        recordingMissed = true;
        return;
    }
    // A drag is cancelled only when leaving live play, not when going from forward back to rewind.
    if (rewindMode == kRewindLive) controls.dragActive = false;
    rewindMode = kRewindBack;
}

void PlaySim::startForward()
{
    if (finished || rewindMode == kRewindLive) return;
    rewindMode = kRewindForward;
}

bool PlaySim::resumeLive()
{
    // Refused when already live, after the finish, or on an edge cell.
    if (rewindMode == kRewindLive || finished || !resumableCell(ball.cell)) return false;
    rewindMode = kRewindLive;
    return true;
}

bool PlaySim::flick(float dx, float dy)
{
    if (rewindMode != kRewindLive || finished) return false;
    if (!flickImpulse(controls, ball, scoring, dx, dy)) return false;
    float length = std::sqrt(dx * dx + dy * dy);
    // Event strength is the drag length over 200, capped at 1: 100 px gives 0.5, and 300 px gives
    // 1.
    events.add(kEventJump, length / 200 < 1 ? length / 200 : 1.0f);
    return true;
}

void PlaySim::finish()
{
    finished = true;
    controls.dragActive = false;
    completionFeats(scoring);
    events.add(kEventFinished, 0.7f);
}

void PlaySim::applyPresses(const PlayInput &input)
{
    // With rewind and resume pressed in one frame, rewind starts and then resume returns to live
    // if the cell allows it. The flick is handled last, so it can act after a resume in the same
    // frame.
    if (input.pressed & kPressRewind) startRewind();
    if (input.pressed & kPressForward) startForward();
    if (input.pressed & kPressResume) resumeLive();
    if ((input.pressed & kPressFlick) && !controls.joystickControl) flick(input.flick[0], input.flick[1]);
}

void PlaySim::step(const PlayInput &input)
{
    if (input.pressed) applyPresses(input);
    // Releasing the held button halts at the current recorded frame; it does not return to live
    // play.
    if (rewindMode == kRewindBack && !(input.held & kHeldRewind)) rewindMode = kRewindHalted;
    if (rewindMode == kRewindForward && !(input.held & kHeldForward)) rewindMode = kRewindHalted;
    if (drawn) fadeMessages(scoring);
    // Runs before both branches, so the cell matches the position restored by the previous rewind
    // step.
    refreshBallCell(ball, grid);
    if (rewindMode != kRewindLive) {
        stepRewind();
        return;
    }
    liveFrame(input);
}

// One step through the recording.
void PlaySim::stepRewind()
{
    // At either end of the recording nothing moves: rewindStep stays 0 and the star clock is not
    // advanced.
    frame = kFrameRewind;
    rewindStep = 0;
    if (rewindMode == kRewindBack && recorder.canStepBack()) {
        recorder.stepBack();
        rewindStep = -1;
    } else if (rewindMode == kRewindForward && recorder.canStepForward()) {
        recorder.stepForward();
        rewindStep = 1;
    }
    if (rewindStep == 0) return;
    countFading(stars);
    // frameCount is a recorded channel, so the time is recomputed from the restored value.
    elapsedMs = elapsedMsFor(frameCount);
    stars.angle += 3.0f * rewindStep;
    advanceStarPhases(stars, rewindStep);
}

static bool insideMap(const int cell[2])
{
    return cell[0] >= 0 && cell[1] >= 0 && cell[0] < kPlayMapSize && cell[1] < kPlayMapSize;
}

// The ball left the map: wind the fall back to the last frame from which
// play may resume, and halt there.
bool PlaySim::leaveMap()
{
    if (insideMap(ball.cell) || finished) return false;
    // Without a recording the ball is left outside, and true still makes liveFrame stop early.
    if (!recording) {
        recordingMissed = true;
        return true;
    }
    frame = kFrameLeftMap;
    rewindMode = kRewindBack;
    recorder.stepBack();
    refreshBallCell(ball, grid);
    // Stops at the first resumable cell or at the start of the recording. rewindMode stays
    // kRewindBack, so the next step() halts there unless rewind is held.
    while (!resumableCell(ball.cell) && recorder.canStepBack()) {
        recorder.stepBack();
        refreshBallCell(ball, grid);
    }
    countFading(stars);
    elapsedMs = elapsedMsFor(frameCount);
    moveCamera();
    return true;
}

void PlaySim::checkFinish()
{
    bool onFinish = grid.at(ball.cell[0], ball.cell[1]).id == kTileFinish;
    // A level without stars passes at once (0 >= 0). finish() runs only once, while a refusal
    // event is added on every frame the ball is on the finish.
    if (stars.collected >= stars.starCount) {
        finishLook = kFinishDone;
        if (!finished && onFinish) finish();
    } else {
        finishLook = kFinishNormal;
        if (onFinish) {
            finishLook = kFinishRefused;
            events.add(kEventFinishRefused, 0.5f);
        }
    }
}

void PlaySim::moveCamera()
{
    if (view.moveCamera) view.moveCamera(view.context);
}

// An axis of the input in -1..1.
static float axisValue(const PlayInput &input, int axis) { return input.axes[axis] / 32767.0f; }

void PlaySim::liveFrame(const PlayInput &input)
{
    frame = kFrameLive;
    if (drawn) {
        stars.angle += 3;
        advanceStarPhases(stars, 1);
    }
    // The bonus timer runs down only before the finish and without the CrimSun cheat; it is capped
    // every frame.
    if (!finished && scoring.bonusTimer > 0 && !cheat(kReplayCheatCrimSun)) --scoring.bonusTimer;
    if (scoring.bonusTimer > kMaxBonusTimer) scoring.bonusTimer = kMaxBonusTimer;

    // A ball inside a portal is out of reach: it leaves with the velocity it
    // entered with. Axes are read only where they are used.
    if (!finished && controls.transit.t == 0) {
        const float move[2] = {axisValue(input, kAxisMoveX), axisValue(input, kAxisMoveY)};
        steerBall(controls, ball, input.held & kHeldLeft, input.held & kHeldRight, move);
    }
    // A ball off the map skips stars, tile effects and motion this frame.
    if (!insideMap(ball.cell) && leaveMap()) return;

    const int taken = drawn ? collectStars(scoring, stars, ball.cell, controls.jumpCharge)
                            : takeStarUnder(scoring, stars, ball.cell, controls.jumpCharge);
    if (taken > 0) events.add(kEventStar);
    applyTileEffect(controls, ball, grid, scoring, &events);
    if (scoring.freefallCooldown > 0) --scoring.freefallCooldown;

    updateJumpCharge(controls, ball);
    checkFinish();
    // The joystick jump is used only under joystick control without the on-screen controls.
    if (controls.joystickControl && !controls.onscreenControls) {
        const float jump[2] = {axisValue(input, kAxisJumpX), axisValue(input, kAxisJumpY)};
        joystickFlick(controls, ball, scoring, jump, (input.pressed & kPressJoyJump) != 0);
    }

    // The camera follows the ball's state before this frame's motion.
    moveCamera();
    // During a portal transit, the transit moves the ball and the physics step is skipped.
    if (controls.transit.t != 0) {
        stepTransit(controls.transit, ball);
    } else {
        stepBall(ball, grid, &events);
        // Feats are settled at completion; later contacts pay nothing.
        if (ball.contact && !finished) checkAirFeats(scoring, ball.velocity[1]);
        ball.contact = 0;
    }

    // Counters stop at the finish, so the time shown is the finish time.
    if (!finished) {
        ++frameCount;
        elapsedMs = elapsedMsFor(frameCount);
        ++scoring.airFrames;
        ++scoring.jumpFrames;
        if (elapsedMs > kTimeLimitMs) {
            // reset() leaves events alone, so time-up is added after it and still reaches the
            // screen.
            reset();
            events.add(kEventTimeUp);
        }
    }
    // Recording continues after the finish, so the final frames can still be rewound.
    if (recording) recorder.record();
}
