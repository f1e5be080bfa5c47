// StarTable: the stars of the level being played, shared by the play logic
// and the star drawing. Two 50 x 50 grids (state and drawing scale), the
// list of star cells, the counts and three animation phases.
#pragma once

enum { kStarGridSize = 50, kStarListSize = 30 };

struct StarCell {
    int column;
    int row;
};

struct StarTable {
    int starState[kStarGridSize][kStarGridSize];    // [column][row]: 1 present, -1 being collected, 0 none
    float starScale[kStarGridSize][kStarGridSize];  // [column][row]: drawing scale of the star
    StarCell stars[kStarListSize];                  // star cells in scan order
    int starCount;                                  // stars in the level (entries of `stars`)
    int collected;                                  // stars collected so far
    int fading;                                     // listed stars with state -1 (see countFading)
    float pulse;                                    // 0..1, +0.07 per live frame
    float slow;                                     // 0..1, +0.01 per live frame
    float angle;                                    // star icon angle in degrees, +3 per live frame
};

// Empties both grids and the list; counts and phases become 0.
void clearStars(StarTable &table);
// Appends a star at (column, row) with state 1 and scale 1; false when the
// list is full or the cell lies outside the grid.
bool addStar(StarTable &table, int column, int row);
// Counts the fading stars again: after the state grid was written other
// than by collectStars (the rewind recorder restoring a frame).
void countFading(StarTable &table);
// Grid reads; cells outside the grid give 0.
int starStateAt(const StarTable &table, int column, int row);
float starScaleAt(const StarTable &table, int column, int row);
// Moves the pulse and slow phases by `direction` frames (+1 or -1), wrapping into [0, 1).
void advanceStarPhases(StarTable &table, int direction);
