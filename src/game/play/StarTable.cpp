/*
 * Keeps a level's stars in two grids indexed [column][row] and in a list of their cells, with
 * counts and animation phases beside them. addStar writes the list and both grids together, so the
 * list always matches the cells whose state it set. The grid reads return 0 for cells outside the
 * grid. countFading rebuilds the fading count from the list and the state grid. The two phases
 * wrap into [0, 1) in either direction, so a rewind can step them back.
 */
#include "play/StarTable.h"

#include <cmath>
#include <cstring>

namespace {

bool insideGrid(int column, int row)
{
    return column >= 0 && column < kStarGridSize && row >= 0 && row < kStarGridSize;
}

float wrapUnit(float value)
{
    if (value > 0 && value < 1) return value;  // the usual case, where the floor is 0
    // Going below 0 wraps from the top: -0.03 has floor -1, so it becomes 0.97. Going past 1 drops
    // the whole part: 1.05 becomes about 0.05.
    value -= std::floor(value);
    // For a tiny negative value, adding back its floor of -1 can round to 1.0f, which would leave
    // the range. Such a value is folded to 0 here.
    return value >= 1.0f ? 0.0f : value;
}

}  // namespace

void clearStars(StarTable &table) { std::memset(&table, 0, sizeof table); }

bool addStar(StarTable &table, int column, int row)
{
    if (table.starCount >= kStarListSize || !insideGrid(column, row)) return false;
    table.stars[table.starCount++] = {column, row};
    table.starState[column][row] = 1;
    table.starScale[column][row] = 1.0f;
    return true;
}

void countFading(StarTable &table)
{
    table.fading = 0;
    for (int i = 0; i < table.starCount; ++i)
        if (table.starState[table.stars[i].column][table.stars[i].row] == -1) ++table.fading;
}

int starStateAt(const StarTable &table, int column, int row)
{
    return insideGrid(column, row) ? table.starState[column][row] : 0;
}

float starScaleAt(const StarTable &table, int column, int row)
{
    return insideGrid(column, row) ? table.starScale[column][row] : 0.0f;
}

void advanceStarPhases(StarTable &table, int direction)
{
    table.pulse = wrapUnit(table.pulse + 0.07f * direction);
    table.slow = wrapUnit(table.slow + 0.01f * direction);
}
