/*
 * A screen that lists the slots of the current slot list, so the player can pick one to play or to
 * save the current level into. Other screens set it up through the shared parameters
 * (requestSlotBrowser, openSlotList, requestRefusalNotice) before switching here. enter reads
 * those values and builds the rows and their looks. choose checks the pick, writes id, path, empty
 * and hasNext back, and switches to okState; goBack clears them and switches to cancelState.
 * Saving over a filled slot is confirmed through a question box first. A pick for play must pass
 * the level check, and the best-run buttons appear only when the play screen is the target and a
 * best run is saved.
 */
#include "level/SlotBrowserState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "GameEvents.h"
#include "StateNames.h"
#include "app/HoverRefresh.h"
#include "app/StateManager.h"
#include "gui/GButton.h"
#include "gui/GInputBox.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "gui/GScrollBar.h"
#include "gui/GuiSkin.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/TileMap.h"
#include "level/Validation.h"
#include "play/RunKeeper.h"
#include "render/Renderer.h"
#include "util/Language.h"
#include "util/Log.h"
#include "util/Settings.h"

namespace {

// Skin icons of the row looks (internal icon numbers of the skin sheet).
const int kLookIcon[5] = {
    8,  // empty slot
    9,  // filled slot
    6,  // done tick
    7,  // next
    5,  // lock
};
// Opacity of each row look, indexed in the same order as kLookIcon.
const float kLookAlpha[5] = {0.45f, 1.0f, 1.0f, 1.0f, 0.8f};

const int kPathSize = 64;
const Colour kBackdrop = {0.06f, 0.12f, 0.08f};

// Binding the tag lets a language change replace the caption. Callers may resize the button after
// the default 180 x 62.
GButton *makeButton(GameState *owner, const char *caption, const char *tag, float x, float y)
{
    GButton *b = new GButton(owner);
    b->setText(caption);
    b->langTag = tag;
    owner->bindText(tag, &b->text);
    b->setSize(180, 62);
    b->textSize = 30;
    b->setPosition(x, y);
    owner->guiRoot()->addChild(b);
    return b;
}

// Writes id, path, empty and hasNext for `slot` of the current list.
void writeResult(int slot, bool empty)
{
    // The path is rebuilt from the list's prefix and the slot, and hasNext is taken from
    // findNextSlot for that slot.
    char path[kPathSize];
    slotPath(getText(params(), kParamsSlotBrowser, "prefix", ""), slot, path, sizeof path);
    setInt(params(), kParamsSlotBrowser, "empty", empty ? 1 : 0);
    setInt(params(), kParamsSlotBrowser, "id", slot);
    setText(params(), kParamsSlotBrowser, "path", path);
    setInt(params(), kParamsSlotBrowser, "hasNext", findNextSlot(slot) >= 0 ? 1 : 0);
}

// Switches to the screen named under `key` of the parameters.
void switchToNamed(const char *key, int direction)
{
    const char *target = getText(params(), kParamsSlotBrowser, key, "");
    // If the target name is not found, this only logs, and the browser stays the current screen.
    if (!findState(target)) {
        logError("Slot browser: no screen \"%s\" to go to", target);
        return;
    }
    switchTo(target, direction);
}

}  // namespace

GSlotList::GSlotList(GameState *owner) : GList(owner)
{
    // Every row starts with the empty look until enter assigns the real looks.
    for (SlotRowLook &look : looks) look = kRowEmpty;
}

void GSlotList::drawIcon(float ox, float oy, float inherited)
{
    float sx, sy, a;
    if (!passStart(ox, oy, inherited, &sx, &sy, &a)) return;
    const float side = rowHeight - 8;
    // The first row drawn is derived from the scroll offset. For example, a row height of 40 and
    // an offset of 100 give row 2. Rows past the looks array get no icon.
    const int first = std::max(0, (int)(scrollOffset / rowHeight));
    const int count = std::min(itemCount(), (int)(sizeof looks / sizeof looks[0]));
    pushScissor((int)sx, (int)(sy + topPadding / 2), (int)(width - 60), (int)(height - topPadding));
    for (int row = first; row < count; row++) {
        const float top = sy + topPadding + row * rowHeight - scrollOffset;
        // Once a row's top is below the list, every later row is too, so the loop can stop.
        if (top > sy + height) break;
        const SlotRowLook look = looks[row];
        if (Texture *icon = skinInternalIcon(kLookIcon[look]))
            drawQuad(icon, sx + width - 70 - side, top + 4, side, side, nullptr, kLookAlpha[look] * a);
    }
    popScissor();
    // The child widgets are drawn after the icons and outside the scissor.
    iconChildren(sx, sy, a);
}

SlotBrowserState::SlotBrowserState() {}

SlotBrowserState::~SlotBrowserState()
{
    // The overlay is cleared before the panels are deleted, so it never points at a freed panel.
    if (overlay() == notice_.panel) setOverlay(nullptr);
    if (overlay() == replace_.panel) setOverlay(nullptr);
    // notice_ and replace_ were never added to guiRoot, so this state deletes them itself.
    delete notice_.panel;  // not in the GUI tree
    delete replace_.panel;
}

// Builds every widget once. enter only changes their text, visibility and selection on each visit.
void SlotBrowserState::create()
{
    heading_ = new GLabel(this);
    heading_->setSize(700, 50);
    heading_->setPosition(50, 8);
    heading_->textSize = 37.5f;
    guiRoot()->addChild(heading_);

    list_ = new GSlotList(this);
    list_->setPosition(40, 62);
    list_->setSize(500, 330);
    list_->rowIconRoom = 50;  // the slot look icon
    guiRoot()->addChild(list_);

    ok_ = makeButton(this, "OK", "_G_OK", 580, 180);
    back_ = makeButton(this, "Nazad", "_G_BACK", 580, 270);
    addBackButton(back_);
    // The two run buttons share the room of one below Back.
    watchBest_ = makeButton(this, "Watch best", "RES_WATCH_BEST", 580, 350);
    raceGhost_ = makeButton(this, "Race ghost", "RES_GHOST", 580, 406);
    for (GButton *b : {watchBest_, raceGhost_}) {
        b->setSize(180, 50);
        b->textSize = 24;
        b->visible = false;
    }
    // The question box is created with empty strings. Its title and text come from the bound tags.
    replace_ = createQuestionBox("", "", this, true);
    bindText("SURE_REPLACE1", &replace_.title->text);
    bindText("SURE_REPLACE2", &replace_.text->text);

    titleRow_ = new GPanel(this);
    titleRow_->skin = nullptr;
    titleRow_->interactive = false;
    titleRow_->setSize(720, 72);
    titleRow_->setPosition(40, 400);
    guiRoot()->addChild(titleRow_);
    titleLabel_ = new GLabel(this);
    titleLabel_->align = 1;
    titleLabel_->setText("Naslov :");
    titleLabel_->langTag = "TITLE:";
    bindText("TITLE:", &titleLabel_->text);
    titleLabel_->setSize(160, 64);
    titleLabel_->textSize = 30;
    titleRow_->addChild(titleLabel_);
    titleBox_ = new GInputBox(this);
    titleBox_->setSize(500, 64);
    titleBox_->setPosition(170, 4);
    titleBox_->textSize = 30;
    titleBox_->setLimit(kSlotTitleMax + 1);
    titleBox_->showCount = true;
    titleBox_->emptyText = "bez naslova";
    titleBox_->langTag = "NO_TITLE";
    bindText("NO_TITLE", &titleBox_->emptyText);
    titleRow_->addChild(titleBox_);

    notice_ = createMessageBox("", "", this);
    // The notice starts hidden and is shown only through refuse or showRefusal.
    notice_.panel->jumpToHidden();
}

void openSlotList(SlotEntry *entries, int count, const char *prefix, const char *title)
{
    // enter reads the list, the prefix and the title, and writeResult, offerBestRun and
    // refusedForPlay read the prefix to build slot paths.
    setCurrentSlotList(entries, count);
    setText(params(), kParamsSlotBrowser, "prefix", prefix);
    setText(params(), kParamsSlotBrowser, "title", title);
}

void requestSlotBrowser(const SlotBrowserRequest &request)
{
    SettingsStore &p = params();
    // enter reads current, allowEmpty and allowCustomize. choose, goBack and switchToNamed read
    // the remaining values when the player leaves.
    setInt(p, kParamsSlotBrowser, "allowEmpty", request.allowEmpty);
    setInt(p, kParamsSlotBrowser, "direction", request.direction);
    setInt(p, kParamsSlotBrowser, "current", request.current);
    setText(p, kParamsSlotBrowser, "cancelState", request.cancelState);
    setText(p, kParamsSlotBrowser, "okState", request.okState);
    setInt(p, kParamsSlotBrowser, "cancelDir", request.cancelDir);
    setInt(p, kParamsSlotBrowser, "allowCustomize", request.allowCustomize);
}

void SlotBrowserState::enter()
{
    SettingsStore &p = params();
    // A question or notice left open on the last visit goes away.
    replaceRow_ = -1;
    setOverlayActive(false);
    notice_.panel->jumpToHidden();
    replace_.panel->jumpToHidden();
    headingText_ = getText(p, kParamsSlotBrowser, "title", "");
    heading_->setText(headingText_.c_str());
    current_ = getInt(p, kParamsSlotBrowser, "current", 0);
    allowEmpty_ = getInt(p, kParamsSlotBrowser, "allowEmpty", 0);
    allowCustomize_ = getInt(p, kParamsSlotBrowser, "allowCustomize", 0);
    titleRow_->visible = allowCustomize_ == 1;
    // In save mode the player types the title; in choose mode it only shows it.
    titleBox_->interactive = !chooseModeFlag();
    titleBox_->setText("");
    watchBest_->visible = raceGhost_->visible = false;

    list_->clearItems();
    const SlotEntry *slots = currentSlotList();
    const int count = currentSlotCount();
    char row[96];
    for (int i = 0; i < count; i++) {
        if (slots[i].empty)
            snprintf(row, sizeof row, "%d) %s", i + 1, lookupTag("EMPTY_SLOT"));
        else
            snprintf(row, sizeof row, "%d) %s", i + 1, slots[i].title);
        list_->addItem(row);
        if (i < (int)(sizeof list_->looks / sizeof list_->looks[0])) list_->looks[i] = rowLook(i);
    }
    // A refusal queued by requestRefusalNotice is shown once. It is cleared before being shown, so
    // the next visit does not repeat it.
    const std::string refused = getText(p, kParamsSlotBrowser, "refused", "");
    if (!refused.empty()) {
        setText(p, kParamsSlotBrowser, "refused", "");
        showRefusal(refused.c_str(), getInt(p, kParamsSlotBrowser, "refusedColumn", -1),
                    getInt(p, kParamsSlotBrowser, "refusedRow", -1));
    }
    if (current_ >= 0 && current_ < count) {
        list_->setSelection(current_);
        // This centres the current row. For example, a row height of 40, a list height of 330 and
        // current 10 give 400 - 145 = 255, clamped to 0..maxScroll.
        const float centred = current_ * list_->rowHeight - (list_->height - list_->rowHeight) / 2;
        list_->scrollOffset = std::max(0.0f, std::min(centred, list_->maxScroll()));
        selectRow(current_);
    }
}

// With no current slot, rows show as empty or filled. Otherwise the list is a progression: with
// current 2, rows 0 and 1 are done, row 2 is next and row 3 onward are locked.
SlotRowLook SlotBrowserState::rowLook(int row) const
{
    const SlotEntry *slots = currentSlotList();
    if (!slots || row < 0 || row >= currentSlotCount()) return kRowEmpty;
    if (current_ < 0) return slots[row].empty ? kRowEmpty : kRowFilled;
    if (row < current_) return kRowDone;
    return row == current_ ? kRowNext : kRowLocked;
}

bool SlotBrowserState::titleRowShown() const { return titleRow_ && titleRow_->visible; }

static bool fileExists(const char *path);

void SlotBrowserState::selectRow(int row)
{
    const SlotEntry *slots = currentSlotList();
    // This does nothing when the title box is editable, so the player's typed title is kept.
    if (!slots || row < 0 || row >= currentSlotCount() || !chooseModeFlag()) return;
    titleBox_->setText(slots[row].empty ? "" : slots[row].title);
    offerBestRun(row);
}

// "Watch best" and "Race ghost" show for a playable row whose level has a
// saved best run.
void SlotBrowserState::offerBestRun(int row)
{
    watchBest_->visible = raceGhost_->visible = false;
    const char *okState = getText(params(), kParamsSlotBrowser, "okState", "");
    // Rows are offered only when the pick goes to the play screen, the slot holds a level and that
    // level is not locked.
    if (strcmp(okState, kStatePlay) != 0 || currentSlotList()[row].empty || (current_ >= 0 && row > current_)) return;
    char path[kPathSize];
    slotPath(getText(params(), kParamsSlotBrowser, "prefix", ""), row, path, sizeof path);
    Level level(0);
    if (!level.loadLevel(path)) return;
    char runPath[64];
    // The checksum is kept for raceBestRun, which reloads the run by it.
    bestChecksum_ = playedLevelChecksum(level);
    bestRunPath(bestChecksum_, runPath, sizeof runPath);
    watchBest_->visible = raceGhost_->visible = fileExists(runPath);
}

// Plays the selected row against the ghost of its best run.
void SlotBrowserState::raceBestRun()
{
    Replay best;
    if (!loadBestRun(bestChecksum_, best)) {
        logError("No best run to race");
        return;
    }
    // The ghost start is requested before choose. If choose refuses, the request is reset to live
    // so a later pick does not inherit the ghost.
    requestRunStart(kStartGhost, &best);
    if (!choose(list_->selection())) requestRunStart(kStartLive);
}

// The checks run in a fixed order: no row, locked, empty not allowed, replace confirmation, then
// the play check. The first one that fails shows its notice and returns false.
bool SlotBrowserState::choose(int row)
{
    const SlotEntry *slots = currentSlotList();
    if (!slots || row < 0 || row >= currentSlotCount()) {
        refuse("SLOT_NONE1", "SLOT_NONE2");
        return false;
    }
    if (current_ >= 0 && row > current_) {
        refuse("SLOT_LOCKED1", "SLOT_LOCKED2");
        return false;
    }
    if (slots[row].empty && allowEmpty_ == 0) {
        refuse("SLOT_EMPTY1", "SLOT_EMPTY2");
        return false;
    }
    // The first pick of filled row 3 stores replaceRow_ = 3 and asks. The confirm button then
    // calls choose(3), which passes this test.
    if (!chooseModeFlag() && !slots[row].empty && replaceRow_ != row) {
        // Saving over a level: asked first.
        replaceRow_ = row;
        setOverlay(replace_.panel);
        setOverlayActive(true);
        replace_.panel->show();
        return false;
    }
    replaceRow_ = -1;
    if (refusedForPlay(row)) return false;

    Level *level = currentLevel();
    if (!chooseModeFlag() && level) {
        // An empty title box keeps the level's existing title.
        if (titleBox_->getText()[0]) level->title = titleBox_->getText();
        if (allowCustomize_ == 1) {
            level->author = userName() ? userName() : "";
            level->authorId = userId();
        }
    }
    writeResult(row, slots[row].empty);
    // The result is written before the switch, so the target screen reads this pick.
    switchToNamed("okState", getInt(params(), kParamsSlotBrowser, "direction", 0));
    return true;
}

static bool fileExists(const char *path)
{
    struct stat info;
    // Only a regular file counts, so a directory of that name does not.
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

const char *playRefusal(const char *path, int *column, int *row)
{
    *column = *row = -1;
    // A missing file is not refused. Column and row stay -1 unless validateLevel sets them.
    if (!path || !fileExists(path)) return nullptr;  // the index is repaired at start-up; nothing to judge here
    Level level(0);
    if (!level.loadLevel(path)) return "LEVEL_DAMAGED";
    const int code = validateLevel(level.map, column, row);
    return code == kLevelPlayable ? nullptr : validationTag(code);
}

void requestRefusalNotice(const char *tag, int column, int row)
{
    // Other screens queue a refusal this way; enter shows it on the next visit.
    setText(params(), kParamsSlotBrowser, "refused", tag);
    setInt(params(), kParamsSlotBrowser, "refusedColumn", column);
    setInt(params(), kParamsSlotBrowser, "refusedRow", row);
}

// A level chosen for play must load and pass the level check; otherwise the
// notice names the problem and the player stays in the list.
bool SlotBrowserState::refusedForPlay(int row)
{
    const char *okState = getText(params(), kParamsSlotBrowser, "okState", "");
    // Only a filled slot picked for play is checked; saving and non-play targets pass.
    if (!chooseModeFlag() || strcmp(okState, kStatePlay) != 0 || currentSlotList()[row].empty) return false;
    char path[kPathSize];
    slotPath(getText(params(), kParamsSlotBrowser, "prefix", ""), row, path, sizeof path);
    int column, cellRow;
    const char *tag = playRefusal(path, &column, &cellRow);
    if (!tag) return false;
    logError("Level %s refused for play (%s)", path, tag);
    showRefusal(tag, column, cellRow);
    return true;
}

void SlotBrowserState::showRefusal(const char *tag, int column, int row)
{
    char line[160];
    // The cell is appended only when the check named one, for example "(4, 7)".
    if (column >= 0)
        snprintf(line, sizeof line, "%s (%d, %d)", lookupTag(tag), column, row);
    else
        snprintf(line, sizeof line, "%s", lookupTag(tag));
    notice_.title->setText("");
    notice_.text->setText(line);
    setOverlay(notice_.panel);
    setOverlayActive(true);
    notice_.panel->show();
}

void SlotBrowserState::closeNotice()
{
    setOverlayActive(false);
    notice_.panel->hide();
}

void SlotBrowserState::goBack()
{
    // Id -1 with an empty path tells cancelState that nothing was picked.
    setInt(params(), kParamsSlotBrowser, "empty", 0);
    setInt(params(), kParamsSlotBrowser, "id", -1);
    setText(params(), kParamsSlotBrowser, "path", "");
    switchToNamed("cancelState", getInt(params(), kParamsSlotBrowser, "cancelDir", 0));
}

void SlotBrowserState::advanceToNext()
{
    // Runs on the next-level event without showing this screen. It moves the stored result to the
    // slot after the last pick, or sets hasNext to 0 when there is none.
    const int id = getInt(params(), kParamsSlotBrowser, "id", -1);
    const int next = findNextSlot(id);
    if (next < 0) {
        logInfo("Next not found");
        setInt(params(), kParamsSlotBrowser, "hasNext", 0);
        return;
    }
    const SlotEntry *slots = currentSlotList();
    writeResult(next, slots ? slots[next].empty : false);
    logInfo("New next path (%d) : %s", next, getText(params(), kParamsSlotBrowser, "path", ""));
}

void SlotBrowserState::onEvent(const GSEvent &event, bool isCurrent, int flag)
{
    (void)isCurrent;
    (void)flag;
    if (event.id == kEventNextLevel) advanceToNext();
}

void SlotBrowserState::onGuiEvent(const GuiEvent &event)
{
    if (event.sender == list_) {
        if (event.kind == kGuiDoubleClick)
            choose(event.row);
        else
            selectRow(event.row);
    } else if (event.sender == ok_)
        choose(list_->selection());
    else if (event.sender == back_)
        goBack();
    else if (event.sender == watchBest_ && watchBest_->visible) {
        requestRunStart(kStartWatchBest);
        if (!choose(list_->selection())) requestRunStart(kStartLive);
    } else if (event.sender == raceGhost_ && raceGhost_->visible)
        raceBestRun();
    else if (event.sender == notice_.first)
        closeNotice();
    else if (event.sender == replace_.first || event.sender == replace_.second) {
        setOverlayActive(false);
        replace_.panel->hide();
        if (event.sender == replace_.first) choose(replaceRow_);
        replaceRow_ = -1;
    }
}

void SlotBrowserState::refuse(const char *titleTag, const char *textTag)
{
    if (!notice_.panel) return;
    notice_.title->setText(lookupTag(titleTag));
    notice_.text->setText(lookupTag(textTag));
    setOverlay(notice_.panel);
    setOverlayActive(true);
    notice_.panel->show();
}

void SlotBrowserState::onKeyDown(int key)
{
    const int count = currentSlotCount();
    const int row = list_ ? list_->selection() : -1;
    if (key == kKeyUp || key == kKeyDown) {
        if (!list_ || count <= 0) return;
        // With no selection, either key selects row 0. Otherwise the selection moves by one and
        // stops at the first and last rows.
        const int next = row < 0 ? 0 : std::max(0, std::min(count - 1, row + (key == kKeyDown ? 1 : -1)));
        list_->setSelection(next);
        list_->scrollToRow(next);
        selectRow(next);
    } else if (key == kKeyReturn || key == kKeyPadEnter)
        choose(row);
}

void SlotBrowserState::update() { refreshHover(this); }

void SlotBrowserState::draw()
{
    // The backdrop is drawn opaque over the full 800 x 480 screen, and alpha blending is restored
    // for what draws after it.
    setBlendMode(Opaque);
    drawQuad(nullptr, 0, 0, 800, 480, &kBackdrop, 1);
    setBlendMode(Alpha);
}
