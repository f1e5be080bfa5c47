// The play screen's overlay: builds the widgets of `PlayState::widgets`
// (the pause button, pause menu and rewind controls from
// "media/GameGui.xml"; the options button, on-screen arrows, vote buttons,
// busy spinner and next-level button made in code; the restart and exit
// questions) and carries out what activating them does. Widgets move in and
// out by sliding between a shown and a hidden position.
//
// Division of work with the play state: the state changes shared by buttons,
// keys and joystick (PlayState::pause, resume, startRewind, startForward,
// resumeLive, hidePauseOverlay, showVoteButtons) stay in the state; the
// functions here decide which of them a widget, key or joystick button
// triggers and do everything else of the overlay (dialogs, switches to other
// screens, check boxes, votes, next level).
#pragma once

class PlayState;
class GenericElement;
struct GuiEvent;

// Builds every widget into state.widgets: the descriptor's widgets under
// the state's GUI root, the code-made ones beside them, and the two dialogs
// (kept unattached: a dialog becomes the state's overlay while open). Binds
// captions to language tags. False when the descriptor could not be read
// (the code-made widgets exist anyway; missing ids stay null).
bool createPlayOverlay(PlayState &state);

// onGuiEvent: the action of the activated widget. False when the sender is
// none of the overlay's widgets.
bool handlePlayOverlayEvent(PlayState &state, const GuiEvent &event);
// onKeyDown / onKeyUp for q (hold rewind back), e (hold replay forward,
// only while btnRevFwd is shown), r (back to live play, only while btnPlay
// is shown) and o (toggle the on-screen arrow buttons). True when the key
// was one of them.
bool playOverlayKeyDown(PlayState &state, int key);
bool playOverlayKeyUp(PlayState &state, int key);
// Joystick 0's buttons pressing the overlay buttons, once per logic step
// under joystick control (rewind back / forward held, play, pause).
void playOverlayJoystick(PlayState &state);
// Per-step bookkeeping: the spinner turns 20 degrees, the vote buttons
// follow the pause menu, the arrow buttons are green while held.
void stepPlayOverlay(PlayState &state);

// Layout steps the state uses.
// Entering: labels btnEdit ("EDITOR" during a play-test, else
// "CHOOSE_LEVEL"), shows the arrow buttons only with on-screen controls.
void enterPlayOverlay(PlayState &state);
// A vote finished: the spinner slides out and the modal lock is released.
void finishVoteOverlay(PlayState &state);
// Labels the next-level button with the text of `tag` and slides it up.
void showNextLevelButton(PlayState &state, const char *tag);
