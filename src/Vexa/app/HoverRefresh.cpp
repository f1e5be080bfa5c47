/*
 * Hit-tests the resting pointer again and, only when a different element now lies under it, sends
 * a pointer move so the hover follows.
 */
#include "app/HoverRefresh.h"

#include "app/GameState.h"
#include "platform/Input.h"

void refreshHover(GameState *state)
{
    if (!state || state->pointerCaptured()) return;
    PointerEvent move = {};
    pointerPosition(&move.fx, &move.fy);
    // Returning early stops an unchanged spot from reaching the hovered element as a move on every
    // refresh.
    if (state->elementAt(move.fx, move.fy) == state->hoverElement()) return;
    move.x = (int)move.fx;
    move.y = (int)move.fy;
    state->routePointerMove(move);
}
