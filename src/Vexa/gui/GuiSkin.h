// The GUI skin: one 8 x 8 sprite sheet with the nine-piece frames, check
// marks, arrows and small icons, the default widget colours (section
// `colors` of the settings), the four GUI sounds and the input box that the
// on-screen keyboard is editing. One global, loaded once before the first
// GUI is built.
//
// Sheet cells, numbered row by row:
//   rows 0-2 x columns 0-2   panel frame
//   rows 0-2 x columns 3-5   filled-panel frame
//   rows 3-5 x columns 0-2   button frame
//   6, 7                     radio checked / unchecked
//   14, 15                   checkbox checked / unchecked
//   22                       arrow (three more are turned / mirrored copies)
//   38                       scroll knob (and a quarter-turned copy)
//   46, 47                   two special icons
//   48..63                   internal icons 0..15
#pragma once

#include "render/Renderer.h"

struct Texture;
struct Sound;
class GenericElement;

// A nine-piece frame: corners keep their size, edges and centre stretch.
struct SkinFrame {
    Texture
        *pieces[9];    // top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right; may be null
    float cornerSize;  // side of a corner square in logical units
};

enum {
    kSkinCells = 64,          // 8 x 8
    kSkinInternalIcons = 16,  // cells 48..63
};

// Loads the skin: default colours, the `colors` settings, then the sheet
// "media/pvr/gui-skin-256.pvr" or, failing that, "media/gui-skin-256.png".
// Does nothing once loaded; colours already read are kept.
void loadGuiSkin();
bool guiSkinLoaded();
// Forgets everything (colours back to defaults, nothing loaded). For tests
// and tools that load the skin more than once.
void resetGuiSkin();
// Reads the four `colors` keys again (the options screen changes them).
void readSkinColours();

// Default colours (three floats each)
Colour skinControlColour();
Colour skinTextColour();
Colour skinHoverColour();
Colour skinActivateColour();
Colour skinDisabledColour();
// The radio buttons' colour (the control colour).
Colour skinRadioColour();
float skinDefaultTextSize();  // 30; elements use 0.75 of it
// The ring drawn around the widget holding the keyboard focus.
Colour skinFocusColour();

// Selected rows sit on a bar of the activate colour, darkened so that light
// text stays readable on it; text that would still be hard to read there is
// drawn black or white instead (whichever stands out more).
Colour selectionBarColour(const Colour &activate);
Colour selectedTextColour(const Colour &text, const Colour &bar);
// Relative luminance and contrast ratio (1 to 21) of sRGB colours.
float relativeLuminance(const Colour &colour);
float contrastRatio(const Colour &a, const Colour &b);
const float kReadableContrast = 4.5f;  // the least ratio for body text

// Frames (null pieces when the sheet failed to load)
SkinFrame *skinButtonFrame();
SkinFrame *skinFilledPanelFrame();
SkinFrame *skinPanelFrame();

// Icons (null when the sheet failed to load)
Texture *skinRadioChecked();
Texture *skinRadioUnchecked();
Texture *skinCheckboxChecked();
Texture *skinCheckboxUnchecked();
Texture *skinArrow(int index);  // 0 cell, 1 mirrored, 2 quarter turn, 3 quarter turn flipped; null outside 0..3
Texture *skinScrollKnob(bool vertical);  // vertical: the quarter-turned copy
Texture *skinSpecialIcon(int index);     // 0 or 1; null otherwise
Texture *skinInternalIcon(int index);    // 0..15; null otherwise
Texture *skinSheet();
Texture *skinCell(int index);  // 0..63; null otherwise

// Draws a nine-piece frame at (x, y) of size w x h. Corners shrink to fit
// (at most half the width, then half the height); edges and the centre are
// drawn only where there is room. The centre is drawn opaque, which leaves
// the blend mode opaque until the next element sets its own.
void drawFrame(const SkinFrame *frame, float x, float y, float w, float h, bool fillCentre, const Colour &colour,
               float alpha);

// GUI sounds, each played only when set.
void setActivateSound(Sound *sound);  // a widget reports an activation
void setSwooshSound(Sound *sound);    // panels sliding in the editor, main menu and play screens
void setSwitchSound(Sound *sound);    // slide between states
void setExtraSound(Sound *sound);     // unused by the game
void playActivateSound();
void playSwooshSound();
void playSwitchSound();
void playExtraSound();

// The input box the on-screen keyboard edits (null when none).
void setEditedInputBox(GenericElement *box);
GenericElement *editedInputBox();
// Opens the on-screen keyboard for that box. The application installs the
// opener (its state manager switches to the keyboard screen); without one a
// tap only marks the box as edited.
typedef void (*KeyboardOpener)();
void setKeyboardOpener(KeyboardOpener opener);
void openKeyboard();
