/*
 * The online level browser screen: it asks NetMan for pages of levels, level downloads, a level's
 * board and board runs, and marks each wait with a pending flag. Query and board answers arrive as
 * state events in onEvent; level downloads are polled in update through takeDownloadDone; run
 * downloads are reported by events. A finished level download opens the slot browser, and on
 * return enter saves the level into the chosen slot. A board run is saved under Runs/ and watched
 * on its level, which is fetched first when it is not on disk.
 */
#include "online/OnlineBrowser.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "StateNames.h"
#include "app/StateManager.h"
#include "gui/GButton.h"
#include "gui/GImage.h"
#include "gui/GInputBox.h"
#include "gui/GLabel.h"
#include "gui/GList.h"
#include "gui/GPanel.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/SlotBrowserState.h"
#include "menus/DiskMessages.h"
#include "online/NetEvents.h"
#include "online/NetInterface.h"
#include "online/NetMan.h"
#include "online/RunWatch.h"
#include "render/ResourceQueue.h"
#include "util/FileUtil.h"
#include "util/Language.h"
#include "util/Log.h"
#include "util/Settings.h"

namespace {

const Colour kBackdrop = {0.04f, 0.07f, 0.12f};
const Colour kWhite = {1.0f, 1.0f, 1.0f};
// The frame texture is drawn as four strips of this width around the 800 by 480 screen.
const float kFrame = 64;  // width of the frame around the screen
const float kSpinnerSize = 70;
const float kSpinnerStep = 20;  // degrees per frame
// Used as the input box limit, so a title search holds up to 63 characters.
const int kTitleLimit = 64;     // characters of a title search (+1)
const int kIdLimit = 10;        // digits of a level id (+1)

Colour blend(const Colour &a, const Colour &b, float t)
{
    return {a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b)};
}

}  // namespace

// Splits the time into hundredths of a second. For example, 83456 ms gives 8345 hundredths, so 1
// minute, 83 % 60 = 23 seconds and 45 hundredths: "1:23.45". Minutes never wrap into hours, and a
// negative time prints as "0:00.00".
void formatRunTime(int elapsedMs, char *text, int size)
{
    if (elapsedMs < 0) elapsedMs = 0;
    int hundredths = elapsedMs / 10;
    snprintf(text, size, "%d:%02d.%02d", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
}

// A rating of 0 or less is cyan. 1 to 49 runs from red towards yellow, and 50 to 100 runs from
// yellow to green; anything above 100 is clamped to green. For example, 25 gives {1, 0.5, 0} and
// 75 gives {0.5, 1, 0}.
Colour ratingColour(int rating)
{
    static const Colour cyan = {0, 1, 1}, red = {1, 0, 0}, yellow = {1, 1, 0}, green = {0, 1, 0};
    if (rating <= 0) return cyan;
    if (rating < 50) return blend(red, yellow, rating / 50.0f);
    if (rating > 100) rating = 100;
    return blend(yellow, green, (rating - 50) / 50.0f);
}

OnlineBrowser::OnlineBrowser() {}

OnlineBrowser::~OnlineBrowser()
{
    // The overlay is detached before its panel is deleted, so the screen keeps no pointer to the
    // freed panel.
    setOverlay(nullptr);
    delete message_.panel;
    delete download_;
}

void OnlineBrowser::requestResources()
{
    // The textures arrive through the resource queue, so frame_ may still be null when draw runs.
    queueTexture("media/pvr/back32.pvr", &frame_);
    queueTexture("media/pvr/sun-flare.pvr", &flare_);
}

GButton *OnlineBrowser::addButton(const char *tag, float x, float y, float w, float h)
{
    GButton *button = new GButton(this);
    button->langTag = tag;
    button->setText(lookupTag(tag));
    // The button text follows its language tag through bindText.
    bindText(tag, &button->text);
    button->textSize = 28;
    button->setSize(w, h);
    button->setPosition(x, y);
    guiRoot()->addChild(button);
    return button;
}

GInputBox *OnlineBrowser::addBox(const char *tag, float x, float y, float w, bool numeric)
{
    GInputBox *box = new GInputBox(this);
    box->emptyText = lookupTag(tag);
    bindText(tag, &box->emptyText);
    box->numeric = numeric;
    // Numeric boxes hold a level id (kIdLimit) and the others a title (kTitleLimit).
    box->setLimit(numeric ? kIdLimit : kTitleLimit);
    box->textSize = 28;
    box->setSize(w, 56);
    box->setPosition(x, y);
    guiRoot()->addChild(box);
    return box;
}

void OnlineBrowser::create()
{
    btnNew = addButton("OB_NEW", 80, 72, 200, 50);
    btnRating = addButton("OB_RATING", 300, 72, 200, 50);
    btnMy = addButton("OB_MY", 520, 72, 200, 50);
    titleBox = addBox("OB_SEARCH_BY_TITLE", 80, 130, 300, false);
    idBox = addBox("OB_BY_ID", 390, 130, 150, true);
    btnSearch = addButton("OB_SEARCH", 550, 133, 170, 50);
    // Enter in either search box activates Search, which sends the search from page 1.
    titleBox->setEnterTarget(btnSearch);
    idBox->setEnterTarget(btnSearch);

    results = new GList(this);
    results->setPosition(80, 194);
    results->setSize(640, 186);
    guiRoot()->addChild(results);
    noResults = new GLabel(this);
    noResults->align = 2;
    noResults->langTag = "OB_NO_RESULTS";
    noResults->setText(lookupTag("OB_NO_RESULTS"));
    bindText("OB_NO_RESULTS", &noResults->text);
    noResults->setSize(580, 50);
    noResults->setPosition(80, 260);
    guiRoot()->addChild(noResults);

    btnPrev = addButton("OB_PREV", 80, 388, 70, 46);
    pageLabel = new GLabel(this);
    pageLabel->align = 2;
    pageLabel->setText("1/1");
    pageLabel->setSize(80, 46);
    pageLabel->setPosition(152, 388);
    guiRoot()->addChild(pageLabel);
    btnNext = addButton("OB_NEXT", 234, 388, 70, 46);
    // Over the paging while the board is shown.
    ownLabel = new GLabel(this);
    ownLabel->setSize(230, 46);
    ownLabel->setPosition(80, 388);
    ownLabel->visible = false;
    guiRoot()->addChild(ownLabel);
    btnBoard = addButton("OB_BOARD", 314, 388, 120, 46);
    btnDownload = addButton("OB_DOWNLOAD", 444, 388, 130, 46);
    btnBack = addButton("OB_BACK", 584, 388, 136, 46);
    addBackButton(btnBack);

    // One message box serves every wait and failure; showMessage fills in its texts later.
    message_ = createMessageBox("", "", this);
    GImage *spinner = new GImage(this);
    spinner->icon = flare_;
    spinner->setSize(kSpinnerSize, kSpinnerSize);
    // On the empty text line, above the Cancel button.
    spinner->setPosition((message_.panel->width - kSpinnerSize) / 2, message_.text->y);
    message_.panel->addChild(spinner);
    // Kept as spare so update can turn the spinner and showMessage can hide it when nothing is
    // awaited.
    message_.spare = spinner;
    message_.panel->jumpToHidden();
    // Holds a downloaded level between its download and its save to a slot or to the board path.
    download_ = new Level(0);
    // Up and Down pick a level, Left and Right walk the buttons.
    setKeyScope(guiRoot());
    setKeyList(results);
}

void OnlineBrowser::enter()
{
    hideMessage();
    // Set by downloadFinished: this entry is the return from the slot browser, whose chosen slot
    // is now in params().
    if (awaitingSave_) {
        awaitingSave_ = false;
        saveDownload();
    }
    if (listReset_) {
        listReset_ = false;
        // After a save round trip, the list shows its first rows again.
        results->scrollOffset = 0;
    }
    titleBox->setText("");
    idBox->setText("");
    // The "no results" label follows the stored list, which survives leaving and re-entering the
    // screen.
    noResults->visible = list_.count == 0;
}

// The slot browser left the chosen slot in params(): the level goes there
// and the "net" index learns its title.
void OnlineBrowser::saveDownload()
{
    const char *path = getText(params(), kParamsSlotBrowser, "path", "");
    // An empty path means the slot browser gave no slot; Back and downloadFinished clear it so
    // that an old choice is never reused.
    if (!*path) return;
    int slot = getInt(params(), kParamsSlotBrowser, "id", 0);
    makeDirectory("Levels");
    if (!download_->saveLevel(path)) {
        showMessage("DISK_WRITE_FAIL1", false, lastDiskFailureTag());
        return;
    }
    // An out-of-range slot leaves the level saved in its file but not named in the "net" index.
    if (slot < 0 || slot >= kNetSlots) return;
    SlotEntry &entry = netSlots()[slot];
    entry.empty = false;
    // The title is cut to the size of the index entry.
    snprintf(entry.title, sizeof entry.title, "%s", download_->title.c_str());
    if (!writeIndex("net", netSlots(), kNetSlots)) showMessage("INDEX_NOT_SAVED", false, lastDiskFailureTag());
}

void OnlineBrowser::update()
{
    spinnerAngle_ += kSpinnerStep;
    // The spin angle wraps so it stays at most 360 degrees.
    if (spinnerAngle_ > 360) spinnerAngle_ -= 360;
    if (message_.spare) message_.spare->angle = spinnerAngle_;
    // takeDownloadDone is only called while a download is awaited; a cancelled wait leaves the
    // done flag untaken.
    if (downloadPending_ && takeDownloadDone()) {
        downloadPending_ = false;
        // A level fetched only so that a board run can be watched takes the watch path instead of
        // the slot browser.
        if (watchLevelPending_) {
            watchLevelPending_ = false;
            watchLevelFetched();
        } else {
            downloadFinished();
        }
    }
}

void OnlineBrowser::downloadFinished()
{
    if (!downloadSucceeded()) {
        showFailure();
        logError("Download failed");
        return;
    }
    // The slot browser returns to this screen; enter then saves the level.
    requestSlotBrowser({1, kSlideFromLeft, -1, name(), name(), kSlideFromLeft, 0});
    setText(params(), kParamsSlotBrowser, "path", "");  // no stale choice may be taken for the new one
    openSlotList(netSlots(), kNetSlots, "net", lookupTag("SAVE"));
    // The level is loaded before switching. When it fails to load, the slot browser is not shown
    // and awaitingSave_ stays false.
    if (!download_->loadLevel(kNetDownloadPath)) {
        showMessage("DAMAGED_LEVEL1", false, "DAMAGED_LEVEL2");
        logError("Level corrupted!");
        return;
    }
    awaitingSave_ = true;
    listReset_ = true;
    switchTo(kStateSlotBrowser, kSlideFromRight);
}

void OnlineBrowser::draw()
{
    setBlendMode(Opaque);
    drawQuad(nullptr, 0, 0, 800, 480, &kBackdrop, 1.0f);
    setBlendMode(Alpha);
    // Until the frame texture has loaded, only the backdrop is drawn.
    if (!frame_) return;
    drawQuad(frame_, 0, 0, 800, kFrame, &kWhite, 1.0f);
    drawQuad(frame_, 0, kFrame, kFrame, 480 - kFrame, &kWhite, 1.0f);
    drawQuad(frame_, 800 - kFrame, kFrame, kFrame, 480 - kFrame, &kWhite, 1.0f);
    drawQuad(frame_, kFrame, 480 - kFrame, 800 - 2 * kFrame, kFrame, &kWhite, 1.0f);
}

void OnlineBrowser::showMessage(const char *tag, bool busy, const char *textTag)
{
    message_.title->setText(lookupTag(tag));
    message_.text->setText(textTag ? lookupTag(textTag) : "");
    // The spinner shows only while busy; a null textTag leaves the text line empty.
    if (message_.spare) message_.spare->visible = busy;
    // While busy the button cancels the wait.
    const char *buttonTag = busy ? "_G_CANCEL" : "_G_OK";
    message_.first->setText(lookupTag(buttonTag));
    bindText(buttonTag, &message_.first->text);
    setOverlay(message_.panel);
    setOverlayActive(true);
    message_.panel->show();
}

void OnlineBrowser::showFailure()
{
    const char *title, *text;
    // The last request's failure picks a title and text tag, such as one for a timeout or a
    // missing server.
    netFailureTags(netLastFailure(), &title, &text);
    showMessage(title, false, text);
}

void OnlineBrowser::hideMessage()
{
    setOverlayActive(false);
    message_.panel->hide();
}

void OnlineBrowser::search()
{
    setQueryType(queryType_);
    // The query type is stored before the request starts. A non-zero return means another request
    // is running, so nothing is awaited and the busy message is shown.
    if (do_getlevels_t(titleBox->getText(), idBox->getText(), page_) != 0) {
        showMessage("NET_BUSY1", false, "NET_BUSY2");
        return;
    }
    queryPending_ = true;
    showMessage("OB_PLEASE_WAIT", true);
}

void OnlineBrowser::onGuiEvent(const GuiEvent &event)
{
    GenericElement *sender = event.sender;
    if (sender == btnBack) {
        // Clears any slot choice so that a later save never takes it.
        setText(params(), kParamsSlotBrowser, "path", "");
        switchTo(kStateMainMenu, kSlideFromLeft);
    } else if (sender == btnBoard) {
        if (boardShown_)
            listLevels();
        else
            askBoard();
    } else if (sender == btnDownload && boardShown_) {
        downloadRun();
    } else if (sender == btnNew || sender == btnRating || sender == btnMy) {
        // The own-levels query sends the stored user name as the author.
        if (sender == btnMy) setByWhom(getUserName());
        queryType_ = sender == btnNew ? kQueryNewest : sender == btnRating ? kQueryByRating : kQueryOwn;
        page_ = 1;  // another category starts at its first page
        search();
    } else if (sender == btnPrev) {
        // Prev and Next stay within 1 and pageCount_, which are taken from the last list answer.
        if (page_ > 1) {
            --page_;
            search();
        }
    } else if (sender == btnNext) {
        if (page_ < pageCount_) {
            ++page_;
            search();
        }
    } else if (sender == btnSearch) {
        page_ = 1;
        search();
    } else if (sender == btnDownload) {
        int row = results->selection();
        if (row < 0 || row >= list_.count) {
            showMessage("OB_PICK_LEVEL", false);
            return;
        }
        // A busy manager refuses the download; no flag is set, so update never waits for it.
        if (do_download((int)list_.entries[row].id) != 0) {
            showMessage("NET_BUSY1", false, "NET_BUSY2");
            return;
        }
        downloadPending_ = true;
        showMessage("OB_DOWNLOADING", true);
    } else if (sender == message_.first) {
        // A wait cancelled: its answer is ignored.
        queryPending_ = downloadPending_ = boardPending_ = runPending_ = watchLevelPending_ = false;
        hideMessage();
    }
}

void OnlineBrowser::onKeyDown(int key)
{
    // With no button reached by the arrows, Enter on a picked row acts as
    // the Download button does (on the board: the picked run).
    if ((key == kKeyReturn || key == kKeyPadEnter) && results->selection() >= 0) btnDownload->activate();
}

void OnlineBrowser::onEvent(const GSEvent &event, bool isCurrent, int flag)
{
    (void)isCurrent;
    (void)flag;
    logInfo("Got event of id: %d", event.id);
    switch (event.id) {
    case kNetEventBoardAnswered:
    case kNetEventBoardFailed:
        // A board or run answer that arrives after its wait was cancelled is dropped.
        if (!boardPending_) return;
        boardPending_ = false;
        if (event.id == kNetEventBoardAnswered)
            readBoard();
        else
            showFailure();
        return;
    case kNetEventRunSaved:
    case kNetEventRunFetchFailed:
        if (!runPending_) return;
        runPending_ = false;
        runSaved(event.id == kNetEventRunSaved);
        return;
    default:
        break;
    }
    // Transfer and start events reach this screen too; they match no branch below and are ignored.
    if ((event.id == kNetQueryListed || event.id == kNetQueryEmpty) && !queryPending_) {
        logInfo("List answer after the wait was cancelled: ignored");
        return;
    }
    if (event.id == kNetQueryListed) {
        hideMessage();
        queryPending_ = false;
        // A list answer always replaces the board view.
        boardShown_ = false;
        readList();
    } else if (event.id == kNetQueryEmpty) {
        queryPending_ = false;
        showFailure();
    }
}

void OnlineBrowser::readList()
{
    std::string answer;
    // getData fails only when the manager's lock does not exist.
    if (getData(answer) != 0) {
        logError("NetMan failed, aborting");
        return;
    }
    if (!readLevelList(answer, &list_)) {
        showMessage("NET_SERVER_ERROR1", false, "NET_SERVER_ERROR2");
        return;
    }
    // The page numbers come from the answer, not from the page that was asked for.
    page_ = list_.page;
    pageCount_ = list_.pageCount;
    logInfo("Level count : %d", list_.count);
    listLevels();
}

void OnlineBrowser::listLevels()
{
    boardShown_ = false;
    for (GenericElement *paging : {(GenericElement *)btnPrev, (GenericElement *)btnNext, (GenericElement *)pageLabel})
        paging->visible = true;
    ownLabel->visible = false;
    char label[32];
    snprintf(label, sizeof label, "%d/%d", page_, pageCount_);
    pageLabel->setText(label);
    results->clearItems();
    for (int i = 0; i < list_.count; ++i) {
        const OnlineEntry &e = list_.entries[i];
        char line[128];
        // For example, "#12 - Title (author)", coloured by the entry's rating.
        snprintf(line, sizeof line, "#%d - %s (%s)", (int)e.id, e.title, e.author);
        results->addItem(line, ratingColour(e.rating));
    }
    noResults->visible = list_.count == 0;
}

void OnlineBrowser::askBoard()
{
    int row = results->selection();
    if (row < 0 || row >= list_.count) {
        showMessage("OB_PICK_LEVEL", false);
        return;
    }
    if (do_getboard((int)list_.entries[row].id) != 0) {
        showMessage("NET_BUSY1", false, "NET_BUSY2");
        return;
    }
    // The board's level is recorded only once the request was accepted, for later run paths and
    // watching.
    boardLevel_ = (int)list_.entries[row].id;
    boardPending_ = true;
    showMessage("OB_PLEASE_WAIT", true);
}

void OnlineBrowser::readBoard()
{
    std::string answer;
    if (getData(answer) != 0 || !readBoardAnswer(answer, &board_)) {
        showMessage("NET_SERVER_ERROR1", false, "NET_SERVER_ERROR2");
        return;
    }
    hideMessage();
    showBoard();
}

// One line per run: place, player, time and score; below, the player's own.
void OnlineBrowser::showBoard()
{
    // Paging is hidden while the board is shown; ownLabel covers its place.
    boardShown_ = true;
    for (GenericElement *paging : {(GenericElement *)btnPrev, (GenericElement *)btnNext, (GenericElement *)pageLabel})
        paging->visible = false;
    results->clearItems();
    results->scrollOffset = 0;
    char time[24], line[128];
    for (int i = 0; i < board_.count; ++i) {
        const BoardRunEntry &run = board_.runs[i];
        formatRunTime(run.elapsedMs, time, sizeof time);
        snprintf(line, sizeof line, "%d. %s  %s  %d", i + 1, run.player, time, run.score);
        results->addItem(line, kWhite);
    }
    noResults->visible = false;
    ownLabel->visible = true;
    // A rank above 0 prints the player's own run. Otherwise the line shows only a dash after the
    // player's label.
    if (board_.ownRank > 0) {
        formatRunTime(board_.own.elapsedMs, time, sizeof time);
        snprintf(line, sizeof line, "%s #%d  %s  %d", lookupTag("OB_YOU"), board_.ownRank, time, board_.own.score);
    } else {
        snprintf(line, sizeof line, "%s -", lookupTag("OB_YOU"));
    }
    ownLabel->setText(line);
}

void OnlineBrowser::downloadRun()
{
    int row = results->selection();
    // On the board the list rows are runs, so the selection is checked against board_.count.
    if (row < 0 || row >= board_.count) {
        showMessage("OB_PICK_RUN", false);
        return;
    }
    makeDirectory("Runs");
    // The run's file path is built from the level and run ids into runPath_, which watching reads
    // later.
    boardRunPath(boardLevel_, board_.runs[row].runId, runPath_, sizeof runPath_);
    if (do_download_run(board_.runs[row].runId, runPath_) != 0) {
        showMessage("NET_BUSY1", false, "NET_BUSY2");
        return;
    }
    runPending_ = true;
    showMessage("OB_DOWNLOADING", true);
}

void OnlineBrowser::runSaved(bool saved)
{
    if (!saved) {
        showFailure();
        return;
    }
    // Without a run watcher set, the saved run is only reported.
    if (!runWatcherSet()) {
        showMessage("OB_RUN_SAVED", false);
        return;
    }
    // The run is watched on its level, fetched once into Runs/ beside it.
    char levelPath[64];
    boardLevelPath(boardLevel_, levelPath, sizeof levelPath);
    struct stat info;
    // The level is reused when it already exists as a regular file at its board path.
    if (stat(levelPath, &info) == 0 && S_ISREG(info.st_mode)) {
        watchBoardRun();
        return;
    }
    if (do_download(boardLevel_) != 0) {
        showMessage("NET_BUSY1", false, "NET_BUSY2");
        return;
    }
    // The wait message from downloadRun stays up; update then routes the finished download to
    // watchLevelFetched.
    downloadPending_ = watchLevelPending_ = true;
}

void OnlineBrowser::watchLevelFetched()
{
    char levelPath[64];
    boardLevelPath(boardLevel_, levelPath, sizeof levelPath);
    if (!downloadSucceeded()) {
        showFailure();
        return;
    }
    // The fetched "temp.qlv" goes through download_ to the board level path, so later runs of this
    // level skip the download.
    if (!download_->loadLevel(kNetDownloadPath)) {
        showMessage("DAMAGED_LEVEL1", false, "DAMAGED_LEVEL2");
        return;
    }
    if (!download_->saveLevel(levelPath)) {
        showMessage("DISK_WRITE_FAIL1", false, "DISK_WRITE_FAIL2");
        return;
    }
    watchBoardRun();
}

// The play screen opens on the run's level in watch mode; its Back comes
// here again, to the board.
void OnlineBrowser::watchBoardRun()
{
    char levelPath[64];
    boardLevelPath(boardLevel_, levelPath, sizeof levelPath);
    hideMessage();
    // The level's path is left in params() for the play screen.
    setText(params(), kParamsSlotBrowser, "path", levelPath);
    // When watching cannot start, the run is still saved, and that is reported.
    if (!watchReplayFile(runPath_, boardLevel_)) showMessage("OB_RUN_SAVED", false);
}
