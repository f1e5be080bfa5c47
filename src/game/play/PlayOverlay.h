// The play screen's overlay widgets: builds `PlayState::widgets` (the pause
// button, pause menu and rewind controls from "media/GameGui.xml"; the
// options button, on-screen arrows, vote buttons, busy spinner and
// next-level button made in code; the restart and exit questions) and keeps
// their per-frame bookkeeping. Widgets move in and out by sliding between a
// shown and a hidden position. What activating them does is the play
// state's onGuiEvent.
#pragma once

class PlayState;

// Builds every widget into state.widgets: the descriptor's widgets under
// the state's GUI root, the options, arrow, vote and next-level buttons
// beside them (all starting hidden), and the spinner and the two dialogs
// kept unattached (each becomes the state's overlay while it is modal).
// Captions are bound to their language tags. False when the descriptor
// could not be read; the code-made widgets exist anyway and the missing
// descriptor ids stay null.
bool createPlayOverlay(PlayState &state);
// The matching release, for a play state that is destroyed: frees what lives
// outside the GUI tree (the spinner, the two dialogs, the descriptor's name
// table) and clears their pointers; the tree's widgets go with the state.
void releasePlayOverlay(PlayState &state);

// One logic step of bookkeeping: the vote buttons follow the pause menu
// (vote-up x = 450 - 0.1 x (820 - pause menu x)), the arrow buttons are
// green while held and white otherwise, the spinner shows the state's
// spinner angle.
void updatePlayOverlay(PlayState &state);
