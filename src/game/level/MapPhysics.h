// The physics objects of a tile map: a static box per solid tile and a
// movable object per object tile, built into a Chipmunk space.
#pragma once

#include <vector>

class GameState;
class PhysObject2D;
class TileMap;
struct cpSpace;
struct cpBody;
struct cpShape;

class MapPhysics {
public:
    MapPhysics() : space(nullptr) {}
    // Objects are released by clear only.
    ~MapPhysics() {}
    MapPhysics(const MapPhysics &) = delete;
    MapPhysics &operator=(const MapPhysics &) = delete;

    // Builds the map's objects into the owner's space.
    void build(const TileMap &map, GameState *owner);
    // The same into a given space (the owner may be null: objects then join no tree).
    void buildIn(const TileMap &map, cpSpace *space, GameState *owner);
    void clear();

    std::vector<cpBody *> staticBodies;   // bodies of solid tiles
    std::vector<cpShape *> staticShapes;  // their shapes
    std::vector<PhysObject2D *> objects;  // movable tile objects
    cpSpace *space;                       // space of the lists; null while none were built
};
