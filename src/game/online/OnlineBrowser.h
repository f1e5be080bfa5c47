// OnlineBrowser ("online-browser"): lists the levels on the level server a
// page at a time (newest, best rated, or the player's own), searches by
// title or by level id, and downloads the chosen level into one of the 50
// slots of the downloaded-levels collection ("net"), picked in the slot
// browser. For the chosen level it shows the board: the 10 best verified
// runs (player, time, score) and the player's own place, and downloads a
// board run into "Runs/" (with its level, when not fetched before) to be
// watched.
#pragma once

#include "StateNames.h"
#include "app/GameState.h"
#include "gui/MessageBox.h"
#include "online/LevelList.h"
#include "online/NetAnswers.h"
#include "render/Renderer.h"

class GButton;
class GInputBox;
class GLabel;
class GList;
class Level;
struct Texture;

// A run's play time as "m:ss.cc".
void formatRunTime(int elapsedMs, char *text, int size);

// The colour a level's line is listed in: cyan without a rating, red to
// yellow below 50, yellow to green from 50 to 100.
Colour ratingColour(int rating);

class OnlineBrowser : public GameState {
public:
    OnlineBrowser();
    ~OnlineBrowser() override;

    const char *name() const override { return kStateOnlineBrowser; }       // 0
    void requestResources() override;                                       // 1
    void enter() override;                                                  // 2
    void update() override;                                                 // 5
    void create() override;                                                 // 6
    void draw() override;                                                   // 7
    void onGuiEvent(const GuiEvent &event) override;                        // 9
    void onEvent(const GSEvent &event, bool isCurrent, int flag) override;  // 12
    void onKeyDown(int key) override;                                       // 13 Enter downloads the picked row

    // Sends the query with the current type, boxes and page.
    void search();
    int queryType() const { return queryType_; }
    int page() const { return page_; }
    int pageCount() const { return pageCount_; }
    int levelCount() const { return list_.count; }
    const OnlineEntry &entry(int index) const { return list_.entries[index]; }
    bool queryPending() const { return queryPending_; }
    bool downloadPending() const { return downloadPending_; }
    bool awaitingSave() const { return awaitingSave_; }
    bool boardShown() const { return boardShown_; }
    int boardLevel() const { return boardLevel_; }
    const LevelBoard &board() const { return board_; }
    bool boardPending() const { return boardPending_; }
    bool runPending() const { return runPending_; }
    const DialogParts &message() const { return message_; }
    bool messageOpen() const { return overlayActive() && overlay() == (GenericElement *)message_.panel; }

    GButton *btnNew = nullptr;     // OB_NEW
    GButton *btnRating = nullptr;  // OB_RATING
    GButton *btnMy = nullptr;      // OB_MY
    GButton *btnPrev = nullptr;
    GButton *btnNext = nullptr;
    GButton *btnSearch = nullptr;    // OB_SEARCH
    GButton *btnDownload = nullptr;  // OB_DOWNLOAD: the level, or on the board the chosen run
    GButton *btnBoard = nullptr;     // OB_BOARD: the chosen level's board, again back to the list
    GButton *btnBack = nullptr;      // OB_BACK
    GInputBox *titleBox = nullptr;   // OB_SEARCH_BY_TITLE
    GInputBox *idBox = nullptr;      // OB_BY_ID, digits only
    GList *results = nullptr;
    GLabel *noResults = nullptr;  // OB_NO_RESULTS over the empty list
    GLabel *pageLabel = nullptr;  // "%d/%d"
    GLabel *ownLabel = nullptr;   // on the board: the player's place, time and score

private:
    GButton *addButton(const char *tag, float x, float y, float w, float h);
    GInputBox *addBox(const char *tag, float x, float y, float w, bool numeric);
    // A message box: the title line, the text line (none when null) and OK;
    // while busy a spinner and Cancel.
    void showMessage(const char *tag, bool busy, const char *textTag = nullptr);
    // The failure of the last network request, in the player's words.
    void showFailure();
    void hideMessage();
    void readList();
    void listLevels();
    void askBoard();
    void readBoard();
    void showBoard();
    void downloadRun();
    void runSaved(bool saved);
    void watchLevelFetched();
    void watchBoardRun();
    void downloadFinished();
    void saveDownload();

    LevelListPage list_ = {};  // the page on screen
    int page_ = 1;             // current page (sent with the next search)
    int pageCount_ = 1;
    int queryType_ = 1;  // 1 newest, 2 by rating, 3 own
    bool queryPending_ = false;
    bool downloadPending_ = false;
    bool awaitingSave_ = false;  // the slot browser is choosing a slot
    bool listReset_ = false;     // scroll the list back up on the next visit
    bool boardShown_ = false;    // the list shows board_ instead of list_
    bool boardPending_ = false;
    bool runPending_ = false;
    bool watchLevelPending_ = false;  // the download under way is a board run's level
    int boardLevel_ = 0;              // the level board_ belongs to
    LevelBoard board_ = {};
    char runPath_[64] = {};  // where the run being downloaded goes
    float spinnerAngle_ = 0;
    Level *download_ = nullptr;  // the downloaded level, kept apart from the editor's
    DialogParts message_ = {};   // title line and OK; spare = spinner
    Texture *frame_ = nullptr;   // "media/pvr/back32.pvr"
    Texture *flare_ = nullptr;   // "media/pvr/sun-flare.pvr"
};
