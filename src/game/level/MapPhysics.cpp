/*
 * Turns each cell of a tile map into physics: a static box for each solid tile that is not an
 * object, and a PhysObject2D for each object tile, every one centred on its cell in a Chipmunk
 * space. The lists remember everything that was added, so clear can remove and delete it. buildIn
 * begins with clear, so building again does not add the map twice.
 */
#include "level/MapPhysics.h"

#include "app/GameState.h"
#include "level/TileMap.h"
#include "level/TileTextures.h"
#include "physics/PhysObject2D.h"
#include "physics/Physics.h"

// A null owner gives a null space, so buildIn only clears and builds nothing.
void MapPhysics::build(const TileMap &map, GameState *owner) { buildIn(map, owner ? owner->space() : nullptr, owner); }

void MapPhysics::buildIn(const TileMap &map, cpSpace *targetSpace, GameState *owner)
{
    // Clearing before space is replaced removes the old objects from the space they were built
    // into.
    clear();
    space = targetSpace;
    const RTileSet *tileset = map.getTileSet();
    if (!space || !tileset) return;
    float tw = (float)tileset->tileWidth;
    float th = (float)tileset->tileHeight;
    for (int r = 0; r < map.getHeight(); ++r) {
        const uint8_t *line = map.cellRow(r);
        for (int c = 0; c < map.getWidth(); ++c) {
            const RTile *tile = tileset->tileAt(line[c]);
            // Cell values without a tile are treated as the map's empty tile.
            if (!tile) tile = &map.emptyTile;
            float cx = (c + 0.5f) * tw;
            float cy = (r + 0.5f) * th;
            if (tile->otype == 1 && tile->object == 0) {
                cpBody *body = nullptr;
                // Boxes are one unit smaller than their cell: a 32 × 32 tile at cell (0, 0) gets a
                // 31 × 31 box centred at (16, 16).
                cpShape *shape =
                    physAddStaticBox(space, cx, cy, tw - 1, th - 1, tile->elasticity, tile->friction, &body);
                // A box that could not be added is not recorded, so clear never removes it.
                if (!shape) continue;
                staticBodies.push_back(body);
                staticShapes.push_back(shape);
            } else if (tile->object >= 1) {
                PhysObject2D *object =
                    new PhysObject2D(owner, space, cx, cy, tw - 1, th - 1, tile->object == 2, tile->density, false);
                object->setMaterial(tile->elasticity, tile->friction);
                object->setTexture(tileTexture(tile));
                objects.push_back(object);
            }
        }
    }
}

void MapPhysics::clear()
{
    // With no space set, nothing was built and there is nothing to remove.
    if (!space) return;
    for (size_t i = 0; i < staticShapes.size(); ++i) physRemoveStaticBox(space, staticBodies[i], staticShapes[i]);
    staticShapes.clear();
    staticBodies.clear();
    for (PhysObject2D *object : objects) delete object;
    objects.clear();
}
