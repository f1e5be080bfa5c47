/*
 * A single-line text field. insertChar, deleteBefore, deleteAt and moveCursor edit at a cursor.
 * Each remeasures the per-character pen offsets and scrolls to keep the cursor between 15% and 85%
 * of the width. A press places the cursor at the nearest character boundary. Unless the box is
 * already being edited, activate registers it with setEditedInputBox and calls openKeyboard.
 * update auto-scrolls while the pointer is held in an edge's padding. drawText clips the text
 * inside the padding and draws a cursor that blinks through an animation slot.
 */
#include "gui/GInputBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gui/GuiOwner.h"
#include "gui/GuiSkin.h"
#include "platform/AnimSlot.h"
#include "platform/Input.h"
#include "render/Font.h"
#include "render/ResourceQueue.h"
#include "util/CharMap.h"

// The two rows pair by position: the shifted form of kKeyRowPlain[i] is kKeyRowShifted[i]. Both
// hold 21 characters, so an index found in one is valid in the other.
const char kKeyRowPlain[] = "1234567890-=[];'\\,./<";
const char kKeyRowShifted[] = "!@#$%^&*()_+{}:\"|<>?>";

namespace {
// SDL 1.2 key symbols the box understands.
enum {
    kKeyBackspace = 8,
    kKeySpace = 32,
    kKeyDelete = 127,
    kKeyPad0 = 256,
    kKeyPad9 = 265,
    kKeyPadPeriod = 266,
    kKeyPadDivide = 267,
    kKeyPadMultiply = 268,
    kKeyRight = 275,
    kKeyLeft = 276,
    kKeyEnd = 279,
    kKeyRightShift = 303,
    kKeyLeftShift = 304,
};

// The character a key stands for, or 0 when it inserts nothing.
char keyChar(int key, bool shift, bool numeric)
{
    switch (key) {
    // A few key codes are replaced by punctuation characters so they go through the row lookup
    // below.
    case 185:
        key = '[';
        break;
    case 240:
        key = ']';
        break;
    case 232:
        key = ';';
        break;
    case 230:
        key = '\'';
        break;
    case 190:
        key = '\\';
        break;
    default:
        break;
    }
    // Keypad digits are handled before the numeric check, so they insert digits in any mode and
    // with shift held.
    if (key >= kKeyPad0 && key <= kKeyPad9) return (char)('0' + key - kKeyPad0);
    // A numeric box accepts only unshifted top-row digits besides the keypad.
    if (numeric) return key >= '0' && key <= '9' && !shift ? (char)key : 0;
    if (key == kKeyPadPeriod) return '.';
    if (key == kKeyPadDivide) return '/';
    if (key == kKeyPadMultiply) return '*';
    if (key <= 0 || key > 127) return 0;
    if (key >= 'a' && key <= 'z') return shift ? (char)(key - 'a' + 'A') : (char)key;
    if (key == kKeySpace) return ' ';
    const char *at = std::strchr(kKeyRowPlain, key);
    // strchr also matches the terminator, but key 0 was already rejected, so any hit is a real row
    // character.
    if (!at) return 0;
    return shift ? kKeyRowShifted[at - kKeyRowPlain] : *at;
}

float glyphAdvance(const Font *font, unsigned char c, float size)
{
    if (!font || c < kFontFirstChar || c >= kFontFirstChar + kFontGlyphCount) return 0;
    // The advance is 5% of the size as spacing, plus half the size times the glyph's width entry.
    // Characters outside the font range advance 0.
    return size * 0.05f + size * 0.5f * font->widths[c - kFontFirstChar];
}
}  // namespace

GInputBox::GInputBox(GuiOwner *owner)
    : GenericElement(owner), cursor(0), scrollOffset(0), cursorX(0), padding(15), offsets{}, limit(kInputMaxLimit),
      numeric(false), passwordMask(0), enterTarget(nullptr), cursorAlpha(1), showCount(false), blinkSlot(nullptr),
      autoScroll(0), heldKey(0), font(nullptr)
{
    setSize(225, 75);
    skin = skinPanelFrame();
    interactive = true;
    if (owner) {
        // The slot ping-pongs cursorAlpha between 1 and 0 at rate 0.04. Without an owner there is
        // no pool, the slot stays null and the cursor stays fully opaque.
        blinkSlot = allocSlot(owner->animPool());
        float *targets[1] = {&cursorAlpha};
        const float to[1] = {0};
        startSlot(blinkSlot, 1, targets, to, 0.04f, kAnimPingPong, false);
    }
}

void GInputBox::setLimit(int newLimit)
{
    // The limit counts a terminator, so text holds at most limit - 1 characters. Example:
    // setLimit(1) gives 2, which cuts a 5-character text to 1 and pulls the cursor back to 1.
    limit = std::max(2, std::min(newLimit, (int)kInputMaxLimit));
    if ((int)text.size() > limit - 1) text.resize(limit - 1);
    cursor = std::min(cursor, (int)text.size());
}

void GInputBox::setText(const char *value)
{
    text = value ? value : "";
    if ((int)text.size() > limit - 1) text.resize(limit - 1);
    cursor = (int)text.size();
}

void GInputBox::measureOffsets()
{
    const Font *textFont = font ? font : defaultFont();
    const int n = (int)text.size();
    float pen = 0;
    for (int i = 0; i < n; i++) {
        offsets[i] = pen;
        // With a password mask, every character measures as the mask glyph, matching what drawText
        // shows.
        pen += glyphAdvance(textFont, passwordMask ? (unsigned char)passwordMask : (unsigned char)text[i], textSize);
    }
    // offsets[i] is the pen position before character i. The three slots from n on all hold the
    // total width, so lookups at or past the end see the text's end.
    offsets[n] = offsets[n + 1] = offsets[n + 2] = pen;
}

// The cursor is capped at limit before indexing offsets.
float GInputBox::cursorOffset() const { return padding + scrollOffset + offsets[std::min(cursor, limit)]; }

void GInputBox::keepCursorVisible()
{
    measureOffsets();
    const float cx = cursorOffset();
    // Example, width 200: a cursor at 180 (past 170) scrolls left by 40 to sit at 140, and one at
    // 20 (below 30) scrolls right by 40 to 60.
    if (cx > 0.85f * width)
        scrollOffset -= cx - 0.7f * width;
    else if (cx < 0.15f * width)
        scrollOffset += 0.3f * width - cx;
    // scrollOffset never rises above 0, so short text stays left-aligned.
    scrollOffset = std::min(scrollOffset, 0.0f);
    cursorX = cursorOffset();
}

bool GInputBox::insertChar(char c)
{
    // A full box, or a non-digit in numeric mode, returns false and leaves text and cursor
    // unchanged.
    if ((int)text.size() >= limit - 1) return false;
    if (numeric && (c < '0' || c > '9')) return false;
    // The cursor may lie outside the text, so it is clamped before the insert.
    cursor = std::max(0, std::min(cursor, (int)text.size()));
    text.insert(text.begin() + cursor, c);
    cursor = std::min(cursor + 1, limit);
    keepCursorVisible();
    return true;
}

void GInputBox::deleteBefore()
{
    if (cursor <= 0 || cursor > (int)text.size()) return;
    text.erase(cursor - 1, 1);
    cursor--;
    keepCursorVisible();
}

void GInputBox::deleteAt()
{
    // This removes the character after the cursor; the cursor index stays where it is.
    if (cursor < 0 || cursor >= (int)text.size()) return;
    text.erase(cursor, 1);
    keepCursorVisible();
}

void GInputBox::moveCursor(int delta)
{
    cursor = std::max(0, std::min(cursor + delta, (int)text.size()));
    keepCursorVisible();
}

bool GInputBox::wantsFocus(const PointerEvent &) { return true; }

void GInputBox::keyDown(int key)
{
    // heldKey holds the last key pressed; keyUp clears it whatever key is released.
    heldKey = key;
    switch (key) {
    case kKeyReturn:
    case kKeyPadEnter:
        // Enter inserts nothing; it only activates the element set as enterTarget.
        if (enterTarget) enterTarget->activate();
        return;
    case kKeyLeft:
        moveCursor(-1);
        return;
    case kKeyRight:
        moveCursor(1);
        return;
    case kKeyEnd:
        // Adding the text length and then clamping lands at the end from any cursor position.
        moveCursor((int)text.size());
        return;
    case kKeyDelete:
        deleteAt();
        return;
    case kKeyBackspace:
        deleteBefore();
        return;
    default:
        break;
    }
    // Letters beyond ASCII come as the typed character, in the font's codes.
    const uint32_t typed = typedChar();
    // When the typed character is above 127, the keyChar path is skipped even if the converted
    // code falls outside 128..kCharMapLast and nothing is inserted.
    if (typed >= 128 && !numeric) {
        const int code = unicodeToGameChar(typed);
        if (code >= 128 && code <= kCharMapLast) insertChar((char)code);
        return;
    }
    const bool shift = isKeyDown(kKeyLeftShift) || isKeyDown(kKeyRightShift);
    if (const char c = keyChar(key, shift, numeric)) insertChar(c);
}

void GInputBox::keyUp(int) { heldKey = 0; }

void GInputBox::pointerDown(const PointerEvent &pointer)
{
    if (pointer.button != 1 || !interactive) return;
    pressed = true;
    measureOffsets();
    // local is relative to the box, and along also removes the padding and the scroll.
    const float local = pointer.fx - screenX();
    const float along = local - padding - scrollOffset;
    int best = 0;
    for (int i = 1; i <= (int)text.size(); i++)
        if (std::fabs(offsets[i] - along) < std::fabs(offsets[best] - along)) best = i;
    cursor = best;
    // A press in the left padding gives -1 and one in the right padding gives 1. update scrolls
    // from this value every frame while pressed.
    autoScroll = local < padding ? -1 : local > width - padding ? 1 : 0;
    // On the keyboard screen the box is already being edited: the press only
    // places the cursor (and may start auto-scrolling).
    if (editedInputBox() != this && (!owner || owner->focusElement() != this)) activate();
}

void GInputBox::pointerMove(const PointerEvent &pointer)
{
    if (!pressed) return;
    const float local = pointer.fx - screenX();
    autoScroll = local < padding ? -1 : local > width - padding ? 1 : 0;
}

void GInputBox::pointerUp(const PointerEvent &pointer)
{
    // Any button-1 release ends the press and the auto-scroll, wherever it happens.
    if (pointer.button == 1) {
        pressed = false;
        autoScroll = 0;
    }
}

void GInputBox::activate()
{
    if (!interactive) return;
    animateColour(restColour(), 0.05f);
    // Clearing pressed stops update's auto-scroll.
    pressed = false;
    // Already on the keyboard screen: a tap there only moves the cursor.
    if (editedInputBox() == this) return;
    // The box is registered as the edited one before the keyboard opens.
    setEditedInputBox(this);
    openKeyboard();
}

void GInputBox::update()
{
    if (pressed && autoScroll != 0) {
        measureOffsets();
        const float room = width - 2 * padding;
        // Example, room 195 (width 225, padding 15) and text 300 wide: lowest is -105. The text
        // end can reach the right padding but no further.
        const float lowest = std::min(0.0f, room - offsets[text.size()]);
        // A left-edge hold (-1) raises the offset by 4 per update toward 0, showing earlier text;
        // a right-edge hold lowers it.
        scrollOffset = std::max(lowest, std::min(scrollOffset - 4.0f * autoScroll, 0.0f));
    }
    GenericElement::update();
}

void GInputBox::drawSkin(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    drawFrame(skin, sx, sy, width, height, fillCentre, colour, a);
    skinChildren(sx, sy, a);
}

void GInputBox::drawIcon(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (passStart(ox, oy, inherited, &sx, &sy, &a)) iconChildren(sx, sy, a);
}

void GInputBox::drawText(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    const Font *textFont = font ? font : defaultFont();
    // The vertical clip inset is half the spare height, capped by padding and kept at least 0.
    // Example: height 75 and text size 30 give 15.
    const float inset = std::max(0.0f, std::min(padding, (height - textSize) / 2));
    pushScissor((int)(sx + padding), (int)(sy + inset), (int)(width - 2 * padding), (int)(height - 2 * inset));
    const float tx = sx + padding + scrollOffset;
    const float ty = sy + height / 2 - 0.35f * textSize;
    const Colour &c = textColour;
    if (passwordMask)
        drawRepeatedChar(textFont, (unsigned char)passwordMask, (int)text.size(), tx, ty, textSize, c.r, c.g, c.b, a,
                         offsets);
    else if (!text.empty())
        drawTextOffsets(textFont, text.c_str(), tx, ty, textSize, c.r, c.g, c.b, a, offsets);
    measureOffsets();
    // cursorX is refreshed on every drawn frame, not only after edits.
    cursorX = cursorOffset();
    // The cursor shows while this box is the edited box or its owner's focus, and its alpha
    // follows the blink slot.
    const bool editing = editedInputBox() == this || (owner && owner->focusElement() == this);
    if (editing)
        drawQuad(nullptr, sx + cursorX, sy + height / 2 - 0.7f * textSize, 2, 1.4f * textSize, &activateColour,
                 a * cursorAlpha);
    // The placeholder shows only when the text is empty, centred at half alpha.
    if (text.empty() && !emptyText.empty())
        drawTextCentred(textFont, emptyText.c_str(), sx + width / 2, ty, textSize, c.r, c.g, c.b, 0.5f * a);
    popScissor();
    if (showCount && editing) {
        // How much room is left, in the top right corner of the frame.
        char count[16];
        // Example: limit 21 with 5 characters shows 5/20.
        snprintf(count, sizeof count, "%d/%d", (int)text.size(), limit - 1);
        drawTextRight(textFont, count, sx + width - 8, sy + 2, 0.4f * textSize, c.r, c.g, c.b, 0.8f * a);
    }
    textChildren(sx, sy, a);
}
