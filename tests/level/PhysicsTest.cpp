/*
 * Builds chipmunk bodies and shapes from TileMap cells through MapPhysics and checks the static
 * wall boxes, the movable bodies made from object tiles, a fixed PhysObject2D, and building
 * through a GameState owner. The fixture creates the fixture tileset and a fresh cpSpace with 10
 * solver iterations. TearDown frees the space before deleting the tileset. Each test ends with
 * physics.clear() and checks that the space holds no shapes.
 */
#include <gtest/gtest.h>

#include <chipmunk/chipmunk.h>
#include <cmath>

#include "app/GameState.h"
#include "core/LevelFixture.h"
#include "level/MapPhysics.h"
#include "level/TileMap.h"
#include "physics/PhysObject2D.h"
#include "physics/Physics.h"

class PhysicsBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        tileset = makeFixtureTileSet();
        space = cpSpaceNew();
        cpSpaceSetIterations(space, 10);
    }
    void TearDown() override
    {
        cpSpaceFree(space);
        setCurrentTileSet(nullptr);
        delete tileset;
    }
    RTileSet *tileset = nullptr;
    cpSpace *space = nullptr;
};

TEST_F(PhysicsBuild, SolidMapBuildsOneBoxPerCellAndClears)
{
    TileMap map(50, 50, tileset);
    MapPhysics physics;
    for (int r = 0; r < 50; ++r)
        for (int c = 0; c < 50; ++c) map.setCell(c, r, 2);  // stone wall, otype 1
    physics.clear();                                        // never built: nothing happens
    physics.buildIn(map, space, nullptr);
    physics.buildIn(map, space, nullptr);  // a second build replaces the first
    // Each wall cell gets one static box, 63 units wide and centred on its 64-unit cell. The
    // bodies are kept in staticBodies, not in the space.
    ASSERT_EQ(physics.staticShapes.size(), 2500u);
    EXPECT_EQ(physShapeCount(space), 2500);
    EXPECT_EQ(physBodyCount(space), 0);  // wall bodies stay out of the space
    // Shape i belongs to column i % 50 and row i / 50. Shape 51 is column 1, row 1, so its centre
    // is (96,96).
    for (size_t i : {(size_t)0, (size_t)51, (size_t)2499}) {
        cpBB box = cpShapeCacheBB(physics.staticShapes[i]);
        EXPECT_DOUBLE_EQ(box.r - box.l, 63.0);
        EXPECT_DOUBLE_EQ(box.t - box.b, 63.0);
        int column = (int)i % 50, row = (int)i / 50;
        EXPECT_DOUBLE_EQ((box.l + box.r) / 2, (column + 0.5) * 64);
        EXPECT_DOUBLE_EQ((box.b + box.t) / 2, (row + 0.5) * 64);
        EXPECT_FLOAT_EQ((float)cpShapeGetFriction(physics.staticShapes[i]), 0.6f);
    }
    physics.clear();
    EXPECT_EQ(physShapeCount(space), 0);
    EXPECT_TRUE(physics.staticBodies.empty());
}

TEST_F(PhysicsBuild, ObjectTilesBecomeMovableBodies)
{
    // A tile with object 2 becomes a round body, and one with object 1 a box. The test places them
    // with tileCount() - 1 and tileCount(), the two tiles just added.
    RTile *ball = new RTile();
    ball->id = 40;
    ball->object = 2;
    ball->elasticity = 0.7f;
    tileset->addTile(ball);
    RTile *crate = new RTile();
    crate->id = 41;
    crate->object = 1;
    tileset->addTile(crate);
    TileMap map(4, 4, tileset);
    MapPhysics physics;
    map.setCell(1, 2, tileset->tileCount() - 1);
    map.setCell(3, 3, tileset->tileCount());
    map.setCell(0, 0, 3);  // rubber wall
    physics.buildIn(map, space, nullptr);
    ASSERT_EQ(physics.objects.size(), 2u);
    EXPECT_EQ(physics.staticShapes.size(), 1u);
    EXPECT_FLOAT_EQ((float)cpShapeGetElasticity(physics.staticShapes[0]), 0.9f);

    PhysObject2D *disc = physics.objects[0];
    EXPECT_TRUE(disc->isRound);
    // Radius 31.5 is half of 63, and mass is area * 0.0005: the disc gets pi * 31.5^2 * 0.0005,
    // about 1.5586, and the crate 63^2 * 0.0005 = 1.9845. Cell (1,2) centres at (96,160).
    EXPECT_DOUBLE_EQ(cpCircleShapeGetRadius(disc->shape), 31.5);
    EXPECT_NEAR(cpBodyGetMass(disc->body), M_PI * 31.5 * 31.5 * 0.0005, 1e-6);
    EXPECT_FLOAT_EQ((float)cpShapeGetElasticity(disc->shape), 0.7f);
    EXPECT_FLOAT_EQ(disc->x, 96.0f);
    EXPECT_FLOAT_EQ(disc->y, 160.0f);
    EXPECT_NEAR(cpBodyGetMass(physics.objects[1]->body), 63.0 * 63.0 * 0.0005, 1e-6);
    EXPECT_EQ(physBodyCount(space), 2);

    // A spinning body is held to 20 radians per second.
    cpBodySetAngularVelocity(disc->body, 100.0);
    // A spin of 100 set directly is held to at most 20 after one step.
    cpSpaceStep(space, 1.0 / 60.0);
    EXPECT_LE(std::fabs(cpBodyGetAngularVelocity(disc->body)), 20.0 + 1e-9);

    disc->setPosition(10, 20);
    cpVect p = cpBodyGetPosition(disc->body);
    EXPECT_DOUBLE_EQ(p.x, 10.0);
    // The angle is given in degrees with the sign turned: 90 becomes -pi/2 radians on the body.
    disc->setAngle(90.0f);
    EXPECT_NEAR(cpBodyGetAngle(disc->body), -M_PI / 2, 1e-5);

    // A fixed object stays where it was put, and its shape moves with it.
    PhysObject2D *fixed = new PhysObject2D(nullptr, space, 500, 500, 10, 10, false, 0.0005f, true);
    // After two steps under gravity, the fixed object's drawn y stays at 500.
    cpSpaceSetGravity(space, cpv(0, 100));
    cpSpaceStep(space, 0.1);
    cpSpaceStep(space, 0.1);
    fixed->draw();
    EXPECT_FLOAT_EQ(fixed->y, 500.0f);
    fixed->setPosition(700, 700);
    cpBB box = cpShapeGetBB(fixed->shape);
    EXPECT_DOUBLE_EQ((box.l + box.r) / 2, 700.0);
    // Four shapes: the rubber wall, the two objects and the fixed object.
    EXPECT_EQ(physShapeCount(space), 4);
    delete fixed;

    physics.clear();
    EXPECT_EQ(physShapeCount(space), 0);
    EXPECT_EQ(physBodyCount(space), 0);
}

namespace {
// A minimal GameState; the test uses only its own space and node.
class OwnerState : public GameState {
public:
    const char *name() const override { return "owner-state"; }
};
}  // namespace

// Built for a state, the map fills the state's own space and its objects
// join the state's node (and leave it again when cleared).
TEST_F(PhysicsBuild, StateOwnerProvidesSpaceAndNode)
{
    OwnerState owner;
    ASSERT_NE(owner.space(), nullptr);
    RTile *crate = new RTile();
    crate->id = 41;
    crate->object = 1;
    tileset->addTile(crate);
    TileMap map(3, 3, tileset);
    MapPhysics physics;
    map.setCell(0, 0, 2);
    map.setCell(1, 1, tileset->tileCount());
    // The child count is taken first, because building adds only the crate to the node, while the
    // wall stays static.
    int children = owner.node()->childCount();
    physics.build(map, &owner);
    EXPECT_EQ(physics.space, owner.space());
    EXPECT_EQ(physShapeCount(owner.space()), 2);
    ASSERT_EQ(owner.node()->childCount(), children + 1);
    EXPECT_EQ(owner.node()->childAt(children), physics.objects[0]);

    // A movable object drawn after a step shows where its body went.
    cpSpaceSetGravity(owner.space(), cpv(0, 100));
    cpSpaceStep(owner.space(), 0.1);
    cpSpaceStep(owner.space(), 0.1);  // positions move from the second step on
    physics.objects[0]->draw();
    // 96 is the centre of row 1; gravity moves the drawn y past it.
    EXPECT_GT(physics.objects[0]->y, 96.0f);

    physics.clear();
    EXPECT_EQ(owner.node()->childCount(), children);
    EXPECT_EQ(physShapeCount(owner.space()), 0);
}
