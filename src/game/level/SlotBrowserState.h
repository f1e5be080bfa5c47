// SlotBrowserState ("slot-browse-state"): shows the current slot list as a
// scrolling list and lets the player pick a slot, optionally typing a title
// for it. The caller passes its wishes and receives the result through the
// parameter store, section "slot-browser":
//
//   in:  prefix, title (openSlotList), allowEmpty, direction, cancelDir,
//        current (-1 all selectable; n: slots after n locked, n pre-selected),
//        cancelState, okState (registered state names), allowCustomize
//   out: id, path ("Levels/<prefix><id>.qlv"), empty, hasNext
//
// Event 4 (posted by the play screen) advances id and path to the next
// filled slot.
#pragma once

#include <cstdint>

#include "StateNames.h"
#include "app/GameState.h"
#include "gui/GList.h"
#include "gui/MessageBox.h"

class GButton;
class GInputBox;
class GLabel;
class GPanel;

// The wishes a caller hands to the browser (the "in" keys above, except the
// list itself, which openSlotList sets).
struct SlotBrowserRequest {
    int allowEmpty;           // 1: empty slots may be chosen
    int direction;            // slide the browser leaves with after OK
    int current;              // -1 all selectable; n: later slots locked, n pre-selected
    const char *cancelState;  // where Back goes
    const char *okState;      // where OK goes
    int cancelDir;            // slide for Back
    int allowCustomize;       // 1: the title row shows (save mode)
};

// Writes the request into the parameter store's "slot-browser" section.
void requestSlotBrowser(const SlotBrowserRequest &request);

// Why the level file at `path` cannot be played: the language tag of the
// reason when it exists but does not load or fails the level check (with the
// cell in `column` and `row`, -1 when the reason has none), else null.
const char *playRefusal(const char *path, int *column, int *row);
// Hands the browser a refusal to show when it is entered next (the play
// screen's next-level button uses it).
void requestRefusalNotice(const char *tag, int column, int row);

// How a row of the list looks.
enum SlotRowLook {
    kRowEmpty = 0,   // an empty slot (all selectable)
    kRowFilled = 1,  // a filled slot (all selectable)
    kRowDone = 2,    // before the current campaign level
    kRowNext = 3,    // the current campaign level
    kRowLocked = 4,  // after it
};

// A list whose rows carry a small icon at their right end.
class GSlotList : public GList {
public:
    explicit GSlotList(GameState *owner);
    void drawIcon(float ox, float oy, float alpha) override;  // row icons
    SlotRowLook looks[50];                                    // one per row
};

class SlotBrowserState : public GameState {
public:
    SlotBrowserState();
    ~SlotBrowserState() override;

    const char *name() const override { return kStateSlotBrowser; }         // 0
    void enter() override;                                                  // 2
    void update() override;                                                 // 5
    void create() override;                                                 // 6
    void draw() override;                                                   // 7
    void onGuiEvent(const GuiEvent &event) override;                        // 9
    void onEvent(const GSEvent &event, bool isCurrent, int flag) override;  // 12
    void onKeyDown(int key) override;                                       // 13 arrows move, Enter chooses

    // Choosing a row (OK or a double tap): false when the choice is ignored
    // (no row, a locked row, an empty slot that may not be chosen) or refused
    // (a level chosen for play that does not load or cannot be played); the
    // player is told why in a message box.
    bool choose(int row);
    // The message box of a refused choice (shown while it is the overlay).
    const DialogParts &notice() const { return notice_; }
    // The question before a save replaces the level in a filled slot; Yes
    // chooses the row again.
    const DialogParts &replaceQuestion() const { return replace_; }
    // A single tap on a row.
    void selectRow(int row);
    // Back: clears the result and returns to the caller.
    void goBack();
    // Moves the result to the next filled slot (event 4).
    void advanceToNext();

    SlotRowLook rowLook(int row) const;
    GSlotList *list() const { return list_; }
    GInputBox *titleBox() const { return titleBox_; }
    bool titleRowShown() const;
    GButton *okButton() const { return ok_; }
    GButton *backButton() const { return back_; }
    // Shown for a level chosen for play that has a saved best run.
    GButton *watchBestButton() const { return watchBest_; }
    // Beside it: live play against that run's ghost.
    GButton *raceGhostButton() const { return raceGhost_; }
    GLabel *heading() const { return heading_; }

private:
    bool refusedForPlay(int row);
    void refuse(const char *titleTag, const char *textTag);
    void showRefusal(const char *tag, int column, int row);
    void closeNotice();
    void offerBestRun(int row);
    void raceBestRun();

    GLabel *heading_ = nullptr;     // the list's title
    GSlotList *list_ = nullptr;     // one row per slot
    GButton *ok_ = nullptr;         // _G_OK
    GButton *back_ = nullptr;       // _G_BACK
    GButton *watchBest_ = nullptr;  // RES_WATCH_BEST
    GButton *raceGhost_ = nullptr;  // RES_GHOST
    uint32_t bestChecksum_ = 0;     // the selected row's level, for its best run
    GPanel *titleRow_ = nullptr;    // TITLE: label and the title box
    GLabel *titleLabel_ = nullptr;
    GInputBox *titleBox_ = nullptr;  // empty text NO_TITLE
    DialogParts notice_ = {};        // why a choice was refused; outside the GUI tree
    DialogParts replace_ = {};       // asks before a save replaces a level
    int replaceRow_ = -1;            // the row the replace question is about
    std::string headingText_;        // "title" parameter
    int current_ = -1;               // "current" parameter
    int allowEmpty_ = 0;             // "allowEmpty" parameter
    int allowCustomize_ = 0;         // "allowCustomize" parameter
};
