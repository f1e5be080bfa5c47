// The ball's step, its collisions, the controls and the tile effects.
#include <cmath>

#include <memory>

#include "PlayFixture.h"
#include "level/MapView.h"
#include "play/BallControl.h"
#include "play/Feats.h"
#include "play/LiveControls.h"
#include "play/PlaySim.h"

namespace {

// A 50 x 50 map with a ball on it; gravity and damping switched off so a
// step does exactly what the velocity says. The play grid is taken from the
// map before each step.
struct BallRig {
    BallRig() : map(50, 50, playTileSet())
    {
        initBallBody(ball);
        ball.gravity[0] = ball.gravity[1] = 0;
        ball.damping[0] = ball.damping[1] = 1;
        initControls(controls);
        initScoring(scoring);
        fillPlayGrid(grid, map);
    }
    void place(float x, float y, float vx, float vy)
    {
        ball.x = x;
        ball.y = y;
        ball.velocity[0] = vx;
        ball.velocity[1] = vy;
        refreshBallCell(ball, grid);
    }
    void step()
    {
        fillPlayGrid(grid, map);
        stepBall(ball, grid, &events);
    }
    bool tileEffect()
    {
        fillPlayGrid(grid, map);
        return applyTileEffect(controls, ball, grid, scoring, &events);
    }
    TileMap map;
    PlayGrid grid;
    BallBody ball;
    PlayControls controls;
    Scoring scoring;
    PlayEvents events;
};

}  // namespace

TEST(BallFlick, ImpulseGrowsWithLengthUpToTenAndNeedsFullCharge)
{
    struct Case {
        float length;
        float charge;
        bool jumps;
        float impulse;
    } cases[] = {
        {50, 1, false, 0},                             // exactly 50 is not enough
        {51, 1, true, 2.55f},                          // 51 x 0.05
        {200, 1, true, 10},   {201, 1, true, 10},      // longer flicks are capped
        {600, 1, true, 10},   {150, 0.99f, false, 0},  // the charge must be exactly full
    };
    for (const Case &c : cases) {
        BallRig rig;
        rig.controls.jumpCharge = c.charge;
        rig.scoring.jumpFrames = 33;
        // A flick up and to the right at 3:4.
        bool jumped = flickImpulse(rig.controls, rig.ball, rig.scoring, 0.6f * c.length, -0.8f * c.length);
        EXPECT_EQ(c.jumps, jumped) << c.length;
        float impulse = std::hypot(rig.ball.velocity[0], rig.ball.velocity[1]);
        EXPECT_NEAR(c.impulse, impulse, 1e-4) << c.length;
        if (c.jumps) {
            EXPECT_NEAR(0.6f, rig.ball.velocity[0] / impulse, 1e-5);
            EXPECT_FLOAT_EQ(0, rig.controls.jumpCharge);
            EXPECT_EQ(0, rig.scoring.jumpFrames);
        } else {
            EXPECT_FLOAT_EQ(c.charge, rig.controls.jumpCharge);
            EXPECT_EQ(33, rig.scoring.jumpFrames);
        }
    }
}

TEST(BallFlick, PlayFlickSpendsTheChargeAndSoundsByItsLength)
{
    BallRig rig;
    std::unique_ptr<PlaySim> sim(new PlaySim());
    sim->load(rig.map, PlaySetup());
    EXPECT_TRUE(sim->flick(0, -100));  // 100 pixels straight up
    EXPECT_FLOAT_EQ(0, sim->ball.velocity[0]);
    EXPECT_FLOAT_EQ(-5, sim->ball.velocity[1]);
    ASSERT_EQ(1, sim->events.count);
    EXPECT_EQ(kEventJump, sim->events.items[0].kind);
    EXPECT_FLOAT_EQ(0.5f, sim->events.items[0].volume);
    // The charge is spent: a second flick at once does nothing.
    EXPECT_FALSE(sim->flick(0, -100));
    EXPECT_EQ(1, sim->events.count);
}

TEST(BallFlick, JoystickJumpsOnAPressOfTheButton)
{
    BallRig rig;
    const float right[2] = {1.0f, 0};  // jump stick fully right: 200 pixels
    EXPECT_TRUE(joystickFlick(rig.controls, rig.ball, rig.scoring, right, true));
    EXPECT_FLOAT_EQ(10, rig.ball.velocity[0]);
    EXPECT_TRUE(rig.controls.dragActive);
    rig.controls.jumpCharge = 1;  // charged again, button still held
    EXPECT_FALSE(joystickFlick(rig.controls, rig.ball, rig.scoring, right, false));
    EXPECT_TRUE(joystickFlick(rig.controls, rig.ball, rig.scoring, right, true));
}

TEST(BallCharge, RefillTimeDependsOnGroundAndCheat)
{
    struct Case {
        bool onGround;
        bool pogostep;
        int frames;
    } cases[] = {{false, false, 100}, {true, false, 50}, {false, true, 20}};
    for (const Case &c : cases) {
        BallRig rig;
        rig.ball.onGround = c.onGround;
        rig.controls.pogostep = c.pogostep;
        rig.controls.jumpCharge = 0;
        int frames = 0;
        while (rig.controls.jumpCharge < 1 && frames < 1000) {
            updateJumpCharge(rig.controls, rig.ball);
            ++frames;
        }
        EXPECT_NEAR(c.frames, frames, 1) << c.onGround << c.pogostep;
        EXPECT_FLOAT_EQ(1, rig.controls.jumpCharge);  // clamped, so a jump is possible
    }
}

TEST(BallStep, SpeedIsLimitedToTenPixelsBeforeMoving)
{
    BallRig rig;
    rig.place(centreOf(10), centreOf(10), 12, 0);
    rig.step();
    EXPECT_FLOAT_EQ(centreOf(10) + 10, rig.ball.x);
    EXPECT_FLOAT_EQ(10, rig.ball.velocity[0]);
    EXPECT_FLOAT_EQ(10, rig.ball.speed);
    // Diagonal: the direction is kept.
    rig.place(centreOf(10), centreOf(10), 9, -12);
    rig.step();
    EXPECT_FLOAT_EQ(6, rig.ball.velocity[0]);
    EXPECT_FLOAT_EQ(-8, rig.ball.velocity[1]);
}

TEST(BallStep, GravityAndDampingApplyAfterTheMove)
{
    BallRig rig;
    rig.ball.gravity[1] = 0.15f;
    rig.ball.damping[0] = rig.ball.damping[1] = 0.995f;
    rig.place(centreOf(10), centreOf(10), 2, 0);
    rig.step();
    EXPECT_FLOAT_EQ(centreOf(10) + 2, rig.ball.x);
    EXPECT_FLOAT_EQ(centreOf(10), rig.ball.y);
    EXPECT_FLOAT_EQ(2 * 0.995f, rig.ball.velocity[0]);
    EXPECT_FLOAT_EQ(0.15f * 0.995f, rig.ball.velocity[1]);
}

TEST(BallCollision, FloorRestsBelowThresholdAndBouncesAbove)
{
    const int wall = indexOfRepr(playTileSet(), '#');
    const int rubber = indexOfRepr(playTileSet(), '%');
    struct Case {
        int floor;
        float elasticity;
        float friction;
        float vy;
        bool rests;
    } cases[] = {
        {wall, 0.1f, 0.6f, 0.69f, true},    {wall, 0.1f, 0.6f, 0.71f, false},  {rubber, 0.8f, 0.9f, 0.69f, true},
        {rubber, 0.8f, 0.9f, 0.71f, false}, {rubber, 0.8f, 0.9f, 6.0f, false},
    };
    for (const Case &c : cases) {
        BallRig rig;
        rig.map.setCell(10, 11, c.floor);
        const float contactLine = 10 * 64 + 32;
        // Half of this step's move lies past the contact line.
        rig.place(centreOf(10), contactLine - 0.5f * c.vy, 1, c.vy);
        rig.step();
        EXPECT_TRUE(rig.ball.contact) << c.vy;
        if (c.rests) {
            EXPECT_TRUE(rig.ball.onGround);
            EXPECT_FLOAT_EQ(0, rig.ball.velocity[1]);
            EXPECT_FLOAT_EQ(contactLine, rig.ball.y);
            EXPECT_FLOAT_EQ(1, rig.ball.velocity[0]);
        } else {
            EXPECT_FALSE(rig.ball.onGround);
            EXPECT_FLOAT_EQ(-c.elasticity * c.vy, rig.ball.velocity[1]) << c.vy;
            // Half the bounced move below the line; it rises on the next step.
            EXPECT_NEAR(contactLine + 0.5f * c.elasticity * c.vy, rig.ball.y, 1e-3);
            EXPECT_FLOAT_EQ(c.friction, rig.ball.velocity[0]);
        }
        // The impact sound (and its 5-frame cool-down) needs a bounce above 1.
        EXPECT_EQ(c.elasticity * c.vy > 1 ? 5 : 0, rig.ball.impactCooldown) << c.vy;
    }
}

// The same hit on each of the four sides of the ball's cell: 4 pixels per
// frame into rubber (elasticity 0.8, friction 0.9), half a pixel of the
// move past the contact line. The ball comes back at 3.2, the speed along
// the surface keeps 0.9 of itself and the impact sounds at 0.256. The
// places pin where each side puts the ball back: a floor and a right wall
// by 7/8 of the bounce (the floor keeps it below its line, the ball rises
// from there), a ceiling and a left wall by 9/8 of it.
TEST(BallCollision, EverySideThrowsTheBallBackByItsTile)
{
    const float L = 10 * 64 + 32;  // contact line of cell 10 on either axis
    struct Case {
        const char *side;
        int wallColumn, wallRow;
        float x, y, vx, vy;      // before the step
        float ex, ey, evx, evy;  // after it
    } cases[] = {
        {"floor", 10, 11, L, L - 3.5f, 1, 4, L + 1, L + 2.8f, 0.9f, -3.2f},
        {"ceiling", 10, 9, L, L + 3.5f, 1, -4, L + 1, L + 3.6f, 0.9f, 3.2f},
        {"left wall", 9, 10, L + 3.5f, L, -4, 1, L + 3.6f, L + 1, 3.2f, 0.9f},
        {"right wall", 11, 10, L - 3.5f, L, 4, 1, L - 2.8f, L + 1, -3.2f, 0.9f},
    };
    for (const Case &c : cases) {
        BallRig rig;
        rig.map.setCell(c.wallColumn, c.wallRow, indexOfRepr(playTileSet(), '%'));
        rig.place(c.x, c.y, c.vx, c.vy);
        rig.step();
        EXPECT_FLOAT_EQ(c.evx, rig.ball.velocity[0]) << c.side;
        EXPECT_FLOAT_EQ(c.evy, rig.ball.velocity[1]) << c.side;
        EXPECT_NEAR(c.ex, rig.ball.x, 1e-3) << c.side;
        EXPECT_NEAR(c.ey, rig.ball.y, 1e-3) << c.side;
        EXPECT_TRUE(rig.ball.contact) << c.side;
        EXPECT_FALSE(rig.ball.onGround) << c.side;
        EXPECT_EQ(5, rig.ball.impactCooldown) << c.side;
        ASSERT_EQ(1, rig.events.count) << c.side;
        EXPECT_EQ(kEventImpact, rig.events.items[0].kind) << c.side;
        EXPECT_FLOAT_EQ(0.256f, rig.events.items[0].volume) << c.side;
    }
}

TEST(BallCollision, StillBallPressedIntoAWallIsPutBackWithoutNaN)
{
    // No velocity along the wall's axis: nothing to divide by.
    BallRig rig;
    rig.map.setCell(9, 10, indexOfRepr(playTileSet(), '#'));
    rig.place(10 * 64 + 20, centreOf(10), 0, 0);
    rig.step();
    EXPECT_FLOAT_EQ(10 * 64 + 32, rig.ball.x);
    EXPECT_FALSE(std::isnan(rig.ball.velocity[0]));
}

TEST(BallCollision, CornerSlidesTheBallAlongInsteadOfReflecting)
{
    struct Case {
        float vx, vy;
    } cases[] = {{3, 3}, {4, 1}, {1, 4}};
    for (const Case &c : cases) {
        BallRig rig;
        rig.map.setCell(11, 11, indexOfRepr(playTileSet(), '#'));  // diagonal below right
        // Moving down and right into the corner point (704, 704).
        rig.place(11 * 64 - 12 - c.vx, 11 * 64 - 12 - c.vy, c.vx, c.vy);
        rig.step();
        EXPECT_TRUE(rig.ball.contact);
        // Only the part along the corner is kept (times friction 0.6 x 1.02):
        // nothing heads into the corner any more and the ball is not thrown back.
        float nx = 704 - rig.ball.x, ny = 704 - rig.ball.y;
        float n = std::hypot(nx, ny);
        float into = (rig.ball.velocity[0] * nx + rig.ball.velocity[1] * ny) / n;
        EXPECT_NEAR(0, into, 0.2f) << c.vx << "," << c.vy;
        EXPECT_LE(std::hypot(rig.ball.velocity[0], rig.ball.velocity[1]), 0.62f * std::hypot(c.vx, c.vy));
        // Pushed out of the corner tile's reach.
        EXPECT_GT(n, 32);
    }
}

TEST(BallTiles, OneWayAndBoosterTilesChangeTheVelocity)
{
    struct Case {
        char tile;
        float vx, vy;
        bool fires;
        float ex, ey;
    } cases[] = {
        {'l', -2, 0, true, 1.8f, 0},  // id 8: reverses a ball moving left
        {'l', 2, 0, false, 2, 0},     // ... and lets it pass moving right
        {'r', 2, 0, true, -1.8f, 0},  // id 10
        {'d', 0, 3, true, 0, -2.7f},  // id 7
        {'u', 0, 3, false, 0, 3},     // id 9 stops only upward motion
        {'U', 1, 1, true, 1, 0.78f},  // id 11 pushes up
        {'R', 1, 1, true, 1.22f, 1},  // id 12
        {'D', 1, 1, true, 1, 1.22f},  // id 13
        {'L', 1, 1, true, 0.78f, 1},  // id 14
        {'F', 1, 1, false, 1, 1},     // the finish does nothing here
    };
    for (const Case &c : cases) {
        BallRig rig;
        rig.map.setCell(5, 5, indexOfRepr(playTileSet(), c.tile));
        rig.place(centreOf(5), centreOf(5), c.vx, c.vy);
        rig.scoring.airFrames = rig.scoring.jumpFrames = 40;
        bool fired = rig.tileEffect();
        EXPECT_EQ(c.fires, fired) << c.tile;
        EXPECT_FLOAT_EQ(c.ex, rig.ball.velocity[0]) << c.tile;
        EXPECT_FLOAT_EQ(c.ey, rig.ball.velocity[1]) << c.tile;
        EXPECT_EQ(c.fires ? 0 : 40, rig.scoring.airFrames) << c.tile;
        EXPECT_EQ(c.fires ? 0 : 40, rig.scoring.jumpFrames) << c.tile;
    }
}

TEST(BallTiles, EntryPortalWithoutAnExitStartsNoTransit)
{
    BallRig rig;
    rig.map.setCell(5, 5, indexOfRepr(playTileSet(), '['));
    rig.place(centreOf(5), centreOf(5), 1, 0);
    EXPECT_FALSE(rig.tileEffect());
    EXPECT_FLOAT_EQ(0, rig.controls.transit.t);
}

TEST(BallSteering, KeysAccelerateAndDecayAndTiltNeedsTwoAxisMode)
{
    BallRig rig;
    rig.place(centreOf(5), centreOf(5), 0, 0);
    for (int i = 0; i < 20; ++i) steerBall(rig.controls, rig.ball, false, true, nullptr);
    EXPECT_FLOAT_EQ(0.2f, rig.controls.keySteer);  // clamped
    steerBall(rig.controls, rig.ball, false, false, nullptr);
    EXPECT_FLOAT_EQ(0.2f * 0.85f, rig.controls.keySteer);

    const float tilt[2] = {0.5f, 0.5f};
    BallRig flat;
    steerBall(flat.controls, flat.ball, false, false, tilt);
    EXPECT_FLOAT_EQ(0.1f, flat.ball.velocity[0]);
    EXPECT_FLOAT_EQ(0, flat.ball.velocity[1]);
    flat.controls.twoAxisControl = true;  // gravity switched off
    steerBall(flat.controls, flat.ball, false, false, tilt);
    EXPECT_FLOAT_EQ(0.1f, flat.ball.velocity[1]);
    flat.controls.onscreenControls = true;  // arrows replace the tilt
    steerBall(flat.controls, flat.ball, false, false, tilt);
    EXPECT_FLOAT_EQ(0.2f, flat.ball.velocity[0]);
}

// The play camera, run to rest for a ball at a steady velocity: at rest it
// shows at least 12 x 7 tiles of 64 at 800 x 480, it leads the ball in the
// direction of motion (the other way while rewinding), zooms out with speed,
// and the player's zoom scales it within its range.
TEST(PlayCamera, ShowsTheWayAheadOfTheBall)
{
    struct Case {
        const char *name;
        float vx, vy;
        int rewindMode;
        float playerZoom;
        int leadX, leadY;      // sign of (view centre - ball) on each axis
        float minTilesAcross;  // at least this many 64-unit tiles in 800 pixels
    };
    const Case cases[] = {
        {"at rest", 0, 0, 0, 1.0f, 0, 0, 12},
        {"rolling right", 8, 0, 0, 1.0f, 1, 0, 14},
        {"rolling left and falling", -8, 6, 0, 1.0f, -1, 1, 14},
        {"rewinding a roll to the right", 8, 0, -1, 1.0f, -1, 0, 14},
        {"player zoomed in", 0, 0, 0, kPlayerZoomMax, 0, 0, 8},
        {"player zoomed out", 0, 0, 0, kPlayerZoomMin, 0, 0, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BallRig rig;
        rig.place(1600, 1600, c.vx, c.vy);
        MapView view(&rig.map);
        for (int i = 0; i < 600; ++i) updateCamera(view, rig.ball, c.rewindMode, c.playerZoom);
        const MapCamera &camera = view.camera;
        const float across = 800 / camera.scale[1] / 64, down = 480 / camera.scale[1] / 64;
        EXPECT_GE(across, c.minTilesAcross);
        if (c.playerZoom == 1.0f) {
            EXPECT_GE(down, 7.0f);
        }
        const float dx = -camera.translation[0] - rig.ball.x, dy = -camera.translation[1] - rig.ball.y;
        const auto sign = [](float v) { return v > 1 ? 1 : v < -1 ? -1 : 0; };
        EXPECT_EQ(sign(dx), c.leadX) << dx;
        EXPECT_EQ(sign(dy), c.leadY) << dy;
        // The ball stays well inside the view: at least two tiles from its edge.
        EXPECT_LT(std::fabs(dx), 400 / camera.scale[1] - 128);
        EXPECT_LT(std::fabs(dy), 240 / camera.scale[1] - 128);
    }
}
