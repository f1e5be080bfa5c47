/*
 * Keeps the whole GUI skin in one file-local global. loadGuiSkin fills the colours from defaults
 * and settings, splits the sheet into 64 cells and points the frames and icons at them, making
 * owned turned copies for three arrows and the vertical knob. The accessors only read that global,
 * so frames and icons stay null until a load succeeds; resetGuiSkin frees the copies and cells and
 * clears everything. The colour helpers derive the selection bar and its text colour from contrast
 * ratios, and the sounds and keyboard opener are stored pointers whose calls do nothing while
 * unset.
 */
#include "gui/GuiSkin.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gui/GuiLoader.h"
#include "platform/SoundManager.h"
#include "render/TextureManager.h"
#include "util/Log.h"
#include "util/Settings.h"

namespace {

// The skin's whole state: one global.
struct Skin {
    GenericElement *editedBox;      // input box handed to the on-screen keyboard
    KeyboardOpener keyboardOpener;  // shows the on-screen keyboard, may be null
    Sound *activateSound;           // widget activation
    Sound *swooshSound;             // panel movements
    Sound *switchSound;             // slide between states
    Sound *extraSound;              // unused
    Colour control, text, hover, activate, disabled;
    SkinFrame buttonFrame, filledPanelFrame, panelFrame;
    Texture *radioChecked, *radioUnchecked, *checkChecked, *checkUnchecked;
    Texture *arrows[4];  // cell, mirrored, quarter turn, quarter turn flipped
    Texture *knobs[2];   // horizontal, vertical
    Texture *special[2];
    Texture *sheet;
    Texture *cells;  // 64 cells from splitGrid, owned
    // loaded is set only at the end of a successful load, so a failed load is tried again on the
    // next call; coloursLoaded stops loadGuiSkin from replacing colours that readSkinColours has
    // already set.
    bool loaded;
    bool coloursLoaded;
    bool vkeybShift;  // keyboard flags cleared on load
    bool vkeybNumeric;
};

// As a static it is zero-initialised before any constructor runs, so every pointer starts null,
// both flags false and each frame's corner size zero.
Skin gSkin;
const float kDefaultTextSize = 30;

void setDefaultColours()
{
    gSkin.control = {0.5f, 0.55f, 0.7f};
    gSkin.text = {1, 1, 1};
    gSkin.hover = {0.6f, 0.7f, 1};
    gSkin.activate = {0.2f, 1, 0.2f};
    gSkin.disabled = {0.3f, 0.2f, 0.2f};
}

// A `colors` value: six hex digits, anything else non-empty is black,
// missing keeps the colour.
void readColour(const char *key, Colour *colour)
{
    const char *value = getText(settings(), "colors", key, nullptr);
    if (!value || !*value) return;
    unsigned rgb = 0;
    // "FF8000" gives (255/255, 128/255, 0) = (1, 0.502, 0); "FFF" or "GGGGGG" gives black.
    if (std::strlen(value) == 6 && std::sscanf(value, "%X", &rgb) == 1)
        *colour = {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
    else
        *colour = {0, 0, 0};
}

// Cells run row by row in rows of 8, so piece i sits at row i/3 and column i%3 of the 3 x 3 block
// starting at firstCell; for firstCell 3 the centre piece (i = 4) is cell 3 + 8 + 1 = 12.
void buildFrame(SkinFrame *frame, int firstCell, float corner)
{
    for (int i = 0; i < 9; i++) frame->pieces[i] = &gSkin.cells[firstCell + (i / 3) * 8 + i % 3];
    frame->cornerSize = corner;
}

// Clones the cell and changes only its texture coordinates, applying mirror, quarter turn and
// vertical flip in that order; the caller owns the copy, and a failed clone gives null, which the
// accessors then return.
Texture *turnedCopy(const Texture *cell, bool mirror, bool turn, bool flip)
{
    Texture *copy = cloneTexture(cell);
    if (!copy) return nullptr;
    if (mirror) flipCoordsHorizontal(copy);
    if (turn) rotateCoords(copy);
    if (flip) flipCoordsVertical(copy);
    return copy;
}

// arrows[1..3] and knobs[1] are separate copies, while arrows[0] and the other icons point into
// cells, which freeTextureArray releases as a whole; cell 22 is skipped so it is not freed twice.
// The copies exist only after a successful split, hence the check on cells.
void freeSheetParts()
{
    for (Texture *&t : gSkin.arrows) {
        if (gSkin.cells && t != &gSkin.cells[22]) freeTexture(t);
        t = nullptr;
    }
    if (gSkin.cells && gSkin.knobs[1]) freeTexture(gSkin.knobs[1]);
    freeTextureArray(gSkin.cells);
    gSkin.cells = nullptr;
}

void playIfSet(Sound *sound)
{
    if (sound) ::play(sound);
}

}  // namespace

void readSkinColours()
{
    readColour("globalControl", &gSkin.control);
    readColour("globalActivate", &gSkin.activate);
    readColour("globalHover", &gSkin.hover);
    readColour("globalText", &gSkin.text);
    // Hover follows the control colour.
    gSkin.hover = gSkin.control;
    // Set even when no key is present, so a later loadGuiSkin keeps these colours instead of
    // resetting them to the defaults.
    gSkin.coloursLoaded = true;
}

void loadGuiSkin()
{
    // Colours read earlier are kept, but the sheet is still loaded: reading
    // the colours first must not leave the GUI without frames.
    if (gSkin.loaded) return;
    if (!gSkin.coloursLoaded) {
        setDefaultColours();
        readSkinColours();
    }
    // The .pvr sheet is tried first and the .png only if it fails; if both fail, loaded stays
    // false and the frames and icons stay as they were.
    Texture *sheet = getTexture("media/pvr/gui-skin-256.pvr");
    if (!sheet) {
        logError("Failed to load first GUI skin! Oh noes!");
        sheet = getTexture("media/gui-skin-256.png");
        if (!sheet) {
            logError("Failed to load second GUI skin! Major fail!");
            return;
        }
    }
    // An 8 x 8 grid of equal cells: a sheet 256 wide gives 32-unit cells and 24-unit corners
    // (three quarters of a cell). Cell height is taken separately from the sheet's height.
    const int cell = (int)sheet->width / 8;
    gSkin.cells = splitGrid(sheet, 8, 8, cell, (int)sheet->height / 8);
    // On a failed split the sheet is not stored and loaded stays false, so the frames keep null
    // pieces and a zero corner size, which drawFrame treats as nothing to draw.
    if (!gSkin.cells) return;
    gSkin.sheet = sheet;
    const float corner = 0.75f * cell;
    buildFrame(&gSkin.panelFrame, 0, corner);
    buildFrame(&gSkin.filledPanelFrame, 3, corner);
    buildFrame(&gSkin.buttonFrame, 24, corner);
    gSkin.radioChecked = &gSkin.cells[6];
    gSkin.radioUnchecked = &gSkin.cells[7];
    gSkin.checkChecked = &gSkin.cells[14];
    gSkin.checkUnchecked = &gSkin.cells[15];
    // Cells 22 and 38 are used as they are; the other three arrows and the vertical knob are owned
    // copies that freeSheetParts frees.
    gSkin.arrows[0] = &gSkin.cells[22];
    gSkin.arrows[1] = turnedCopy(&gSkin.cells[22], true, false, false);
    gSkin.arrows[2] = turnedCopy(&gSkin.cells[22], false, true, false);
    gSkin.arrows[3] = turnedCopy(&gSkin.cells[22], false, true, true);
    gSkin.knobs[0] = &gSkin.cells[38];
    gSkin.knobs[1] = turnedCopy(&gSkin.cells[38], false, true, false);
    gSkin.special[0] = &gSkin.cells[46];
    gSkin.special[1] = &gSkin.cells[47];
    gSkin.vkeybShift = false;
    gSkin.vkeybNumeric = false;
    logInfo("GUI skin loaded.");
    // Set last, so every early return above leaves the skin unloaded for a retry.
    gSkin.loaded = true;
}

bool guiSkinLoaded() { return gSkin.loaded; }

void resetGuiSkin()
{
    freeSheetParts();
    // Skin() value-initialises every member to zero or null, and the defaults then restore the
    // colours; coloursLoaded is false again, so the next load reads the settings again.
    gSkin = Skin();
    setDefaultColours();
}

namespace {
// Default colours are in place before the skin is ever loaded.
struct SkinDefaults {
    // Constructed during static initialisation after gSkin, which is defined above it in this
    // file, so the colour accessors return the defaults even if loadGuiSkin is never called.
    SkinDefaults() { setDefaultColours(); }
} gSkinDefaults;
}  // namespace

Colour skinControlColour() { return gSkin.control; }
Colour skinTextColour() { return gSkin.text; }
Colour skinHoverColour() { return gSkin.hover; }
Colour skinActivateColour() { return gSkin.activate; }
Colour skinDisabledColour() { return gSkin.disabled; }
Colour skinRadioColour() { return gSkin.control; }
float skinDefaultTextSize() { return kDefaultTextSize; }
Colour skinFocusColour() { return {1, 0.85f, 0.1f}; }

Colour selectionBarColour(const Colour &activate)
{
    // With the default activate colour (0.2, 1, 0.2) the bar is (0.07, 0.35, 0.07).
    const float k = 0.35f;
    return {activate.r * k, activate.g * k, activate.b * k};
}

Colour selectedTextColour(const Colour &text, const Colour &bar)
{
    // White text on that default bar has luminances 1 and about 0.074, a ratio of 1.05 / 0.124,
    // about 8.5, so white is kept. Below 4.5 the result is black or white, with ties going to
    // white.
    if (contrastRatio(text, bar) >= kReadableContrast) return text;
    const Colour black = {0, 0, 0}, white = {1, 1, 1};
    return contrastRatio(black, bar) > contrastRatio(white, bar) ? black : white;
}

static float linearChannel(float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float relativeLuminance(const Colour &colour)
{
    return 0.2126f * linearChannel(colour.r) + 0.7152f * linearChannel(colour.g) + 0.0722f * linearChannel(colour.b);
}

float contrastRatio(const Colour &a, const Colour &b)
{
    const float la = relativeLuminance(a), lb = relativeLuminance(b);
    // Adding 0.05 keeps the ratio finite for black: white against black gives 1.05 / 0.05 = 21,
    // and any colour against itself gives 1.
    return (std::fmax(la, lb) + 0.05f) / (std::fmin(la, lb) + 0.05f);
}

SkinFrame *skinButtonFrame() { return &gSkin.buttonFrame; }
SkinFrame *skinFilledPanelFrame() { return &gSkin.filledPanelFrame; }
SkinFrame *skinPanelFrame() { return &gSkin.panelFrame; }

Texture *skinRadioChecked() { return gSkin.radioChecked; }
Texture *skinRadioUnchecked() { return gSkin.radioUnchecked; }
Texture *skinCheckboxChecked() { return gSkin.checkChecked; }
Texture *skinCheckboxUnchecked() { return gSkin.checkUnchecked; }
Texture *skinArrow(int index) { return index >= 0 && index < 4 ? gSkin.arrows[index] : nullptr; }
Texture *skinScrollKnob(bool vertical) { return gSkin.knobs[vertical ? 1 : 0]; }
Texture *skinSpecialIcon(int index) { return index == 0 || index == 1 ? gSkin.special[index] : nullptr; }
Texture *skinSheet() { return gSkin.sheet; }

Texture *skinInternalIcon(int index)
{
    if (!gSkin.cells || index < 0 || index >= kSkinInternalIcons) return nullptr;
    // Internal icon n is cell 48 + n, so icon 15 is the last cell, 63.
    return &gSkin.cells[48 + index];
}

Texture *skinCell(int index)
{
    if (!gSkin.cells || index < 0 || index >= kSkinCells) return nullptr;
    return &gSkin.cells[index];
}

void drawFrame(const SkinFrame *frame, float x, float y, float w, float h, bool fillCentre, const Colour &colour,
               float alpha)
{
    if (!frame || frame->cornerSize <= 0) return;
    // With cornerSize 24 and a 40 x 30 frame, c shrinks to 20 and then to 15. That leaves 2c = 30,
    // so the top and bottom edges get 10 units but the sides and centre get none, and only the
    // corners and those two edges are drawn.
    float c = frame->cornerSize;
    if (2 * c > w) c = w / 2;
    if (2 * c > h) c = h / 2;
    Texture *const *p = frame->pieces;
    setBlendMode(Alpha);
    if (c > 0) {
        if (p[0]) drawRotated(p[0], x, y, c, 0, &colour, alpha);
        if (p[2]) drawRotated(p[2], x + w - c, y, c, 0, &colour, alpha);
        if (p[6]) drawRotated(p[6], x, y + h - c, c, 0, &colour, alpha);
        if (p[8]) drawRotated(p[8], x + w - c, y + h - c, c, 0, &colour, alpha);
    }
    if (2 * c < w) {
        if (p[1]) drawQuad(p[1], x + c, y, w - 2 * c, c, &colour, alpha);
        if (p[7]) drawQuad(p[7], x + c, y + h - c, w - 2 * c, c, &colour, alpha);
    }
    if (2 * c < h) {
        if (p[3]) drawQuad(p[3], x, y + c, c, h - 2 * c, &colour, alpha);
        if (p[5]) drawQuad(p[5], x + w - c, y + c, c, h - 2 * c, &colour, alpha);
    }
    if (fillCentre && 2 * c < w && 2 * c < h && p[4]) {
        setBlendMode(Opaque);
        drawQuad(p[4], x + c, y + c, w - 2 * c, h - 2 * c, &colour, alpha);
    }
}

void setActivateSound(Sound *sound) { gSkin.activateSound = sound; }
void setSwooshSound(Sound *sound) { gSkin.swooshSound = sound; }
void setSwitchSound(Sound *sound) { gSkin.switchSound = sound; }
void setExtraSound(Sound *sound) { gSkin.extraSound = sound; }
// Each play call does nothing while its sound is null, as it is before a setter runs and after
// resetGuiSkin.
void playActivateSound() { playIfSet(gSkin.activateSound); }
void playSwooshSound() { playIfSet(gSkin.swooshSound); }
void playSwitchSound() { playIfSet(gSkin.switchSound); }
void playExtraSound() { playIfSet(gSkin.extraSound); }

void setEditedInputBox(GenericElement *box) { gSkin.editedBox = box; }
GenericElement *editedInputBox() { return gSkin.editedBox; }
void setKeyboardOpener(KeyboardOpener opener) { gSkin.keyboardOpener = opener; }

void openKeyboard()
{
    // Does nothing until setKeyboardOpener has installed a function; the edited box is recorded
    // separately by setEditedInputBox.
    if (gSkin.keyboardOpener) gSkin.keyboardOpener();
}
