// The editor's actions: the pause menu, the toolbox toggle, the level check,
// saving and loading through the slot browser, the play-test, the upload and
// the dialogs that go with them.
#include "editor/DummyState.h"

#include <cstring>

#include "StateNames.h"
#include "app/StateManager.h"
#include "editor/GTileList.h"
#include "gui/GButton.h"
#include "gui/GImage.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "gui/GRadioButton.h"
#include "gui/GuiSkin.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/SlotBrowserState.h"
#include "level/SlotList.h"
#include "level/SpecialTiles.h"
#include "level/TileMap.h"
#include "level/Validation.h"
#include "menus/DiskMessages.h"
#include "menus/MainMenuState.h"
#include "online/NetEvents.h"
#include "online/NetInterface.h"
#include "play/ReplayFile.h"
#include "play/RunCheck.h"
#include "play/RunKeeper.h"
#include "util/FileUtil.h"
#include "util/Language.h"
#include "util/Log.h"
#include "util/Settings.h"

namespace {

// The one quick file that F5 and F7 use; quickSave and quickLoad write and read only the tile map
// through it, not the level's title or numbers.
const char *const kQuicksavePath = "Levels/quicksave.map";
const char *const kUploadPath = "upload.tmp";
const int kUploadButtonId = 1000;  // beyond the descriptor's numbers
// Side of the waiting dialog's spinner in pixels; buildDialogs centres it and sets it 20 pixels
// above the panel's bottom edge.
const float kSpinnerSize = 70;

// The clear run is written here just before it goes up together with the level file.
const char *const kUploadRunPath = "upload-run.tmp";

// The level goes up with the clear run of its test play when that run was
// played on this very map: the server then checks the run, not the level's
// beaten mark. Without one it goes up alone.
int sendLevelWithClearRun(const char *path)
{
    // lastClearRun may give null. The level is read back from the file about to be sent, so its
    // checksum describes exactly what goes up. If there is no run, the file does not load, the
    // checksums differ or the run cannot be written, the level goes up alone.
    const Replay *clear = lastClearRun();
    Level sent(0);
    if (clear && sent.loadLevel(path) && clear->levelChecksum == playedLevelChecksum(sent) &&
        saveReplay(kUploadRunPath, *clear))
        return netSendLevelWithRun(path, kUploadRunPath);
    return netSendLevel(path);
}

// sendUpload calls this after writing the upload file; setLevelUploadStarter swaps it.
LevelUploadStarter gUploadStarter = sendLevelWithClearRun;

// The text of a tag, or an empty text when the tag has none.
const char *tagText(const char *tag)
{
    if (!tag) return "";
    // A lookup that returns the very tag pointer counts as having no text, so the dialog shows an
    // empty line instead of the raw tag.
    const char *text = lookupTag(tag);
    return text == tag ? "" : text;
}

void slide(GenericElement *element, bool in)
{
    // GUI elements may be absent from the descriptor, so null ones are skipped.
    if (element) in ? element->show() : element->hide();
}

}  // namespace

void setLevelUploadStarter(LevelUploadStarter start) { gUploadStarter = start ? start : sendLevelWithClearRun; }

void DummyState::addUploadButton()
{
    // Without a pause menu no button is made; btnUpload stays null, and every later use checks for
    // that.
    if (!pauseMenu) return;
    btnUpload = new GButton(this);
    btnUpload->name = "Upload";
    btnUpload->id = kUploadButtonId;
    btnUpload->setText(lookupTag("UPLOAD"));
    btnUpload->langTag = "UPLOAD";
    bindText("UPLOAD", &btnUpload->text);
    // The button sits under Exit, or under Back when there is no Exit, with the same size and text
    // size and a 10 pixel gap: Exit at y 300 with height 56 puts it at y 366.
    const GButton *above = btnExit ? btnExit : btnBack;
    if (above) {
        btnUpload->textSize = above->textSize;
        btnUpload->setSize(above->width, above->height);
        btnUpload->setPosition(above->x, above->y + above->height + 10);
    } else {
        btnUpload->setSize(260, 56);
        btnUpload->setPosition(20, 350);
    }
    // openPauseMenu sets the visibility from canUpload each time the menu opens.
    btnUpload->visible = false;
    pauseMenu->addChild(btnUpload);
}

void DummyState::buildDialogs()
{
    // The question boxes start with empty texts; bindText ties each title and text to its language
    // tag.
    exitDialog = createQuestionBox("", "", this, true);
    bindText("SURE_EXIT1", &exitDialog.title->text);
    bindText("SURE_EXIT2", &exitDialog.text->text);
    uploadDialog = createQuestionBox("", "", this, true);
    bindText("SURE_UPLOAD1", &uploadDialog.title->text);
    bindText("SURE_UPLOAD2", &uploadDialog.text->text);
    discardDialog = createQuestionBox("", "", this, true);
    bindText("SURE_DISCARD1", &discardDialog.title->text);
    bindText("SURE_DISCARD2", &discardDialog.text->text);
    messageDialog = createMessageBox("", "", this);
    waitDialog = createMessageBox("", "", this);
    // The waiting dialog has no button to press, so its first button is hidden.
    waitDialog.first->visible = false;
    GImage *spinner = new GImage(this);
    spinner->icon = flareTexture;
    spinner->setSize(kSpinnerSize, kSpinnerSize);
    // On a 300 x 200 panel the 70 pixel spinner goes to x 115, y 110.
    spinner->setPosition((waitDialog.panel->width - kSpinnerSize) / 2, waitDialog.panel->height - kSpinnerSize - 20);
    waitDialog.panel->addChild(spinner);
    waitDialog.spare = spinner;
    // All five dialogs start out hidden; openDialog shows them one at a time.
    for (DialogParts *d : {&exitDialog, &uploadDialog, &discardDialog, &messageDialog, &waitDialog})
        d->panel->jumpToHidden();
}

void DummyState::openDialog(const DialogParts &dialog)
{
    // Only one overlay exists at a time, so a different dialog that is still open is hidden first;
    // a message can this way replace the upload question.
    if (overlay() && overlay() != dialog.panel) static_cast<GenericElement *>(overlay())->hide();
    setOverlay(dialog.panel);
    setOverlayActive(true);
    dialog.panel->show();
    playSwooshSound();
}

void DummyState::closeDialog()
{
    // This hides whatever overlay is current, not one particular dialog.
    setOverlayActive(false);
    if (overlay()) overlay()->hide();
    playSwooshSound();
}

void DummyState::showMessage(const char *tag1, const char *tag2)
{
    messageDialog.title->setText(tagText(tag1));
    messageDialog.text->setText(tagText(tag2));
    openDialog(messageDialog);
}

void DummyState::showWaiting() { openDialog(waitDialog); }

void DummyState::openPauseMenu()
{
    slide(pauseMenu, true);
    slide(btnPause, false);
    slide(zoomPanel, false);
    slide(togglePanel, false);
    // The scroll tool is forced so that touching the map while the menu is open cannot paint.
    // closePauseMenu does not bring back the earlier tool.
    setTool(kToolScroll);
    if (toolboxOpen) toggleToolbox();
    if (btnUpload) btnUpload->visible = canUpload();
    pauseOpen = true;
    // Keys go to the pause menu until closePauseMenu clears the scope.
    setKeyScope(pauseMenu);
    playSwooshSound();
}

void DummyState::closePauseMenu()
{
    slide(pauseMenu, false);
    slide(btnPause, true);
    slide(zoomPanel, true);
    slide(togglePanel, true);
    pauseOpen = false;
    setKeyScope(nullptr);
    playSwooshSound();
}

// Uploading needs network access allowed, a level and a level not yet uploaded.
bool DummyState::canUpload() const { return netConnectionAllowed() && level && !level->uploaded; }

void DummyState::toggleToolbox()
{
    toolboxOpen = !toolboxOpen;
    slide(paintBox, toolboxOpen);
    // The button's label offers the opposite action: hideToolboxText once the box is open.
    if (btnShowPaint) btnShowPaint->setText((toolboxOpen ? hideToolboxText : showToolboxText).c_str());
    playSwooshSound();
}

bool DummyState::showValidationResult()
{
    // Any result other than kLevelPlayable shows that result's tag with an empty second line. The
    // pause menu is closed so the message stands over the map.
    const int code = validateLevel(map());
    if (code == kLevelPlayable) return true;
    messageDialog.title->setText(tagText(validationTag(code)));
    messageDialog.text->setText("");
    openDialog(messageDialog);
    if (pauseOpen) closePauseMenu();
    return false;
}

void DummyState::startPlayTest()
{
    if (!showValidationResult()) return;
    if (pauseOpen) closePauseMenu();
    // The flag is set before the switch so that the play screen treats the run as a test of this
    // level.
    setPlayTestFlag(true);
    switchTo(kStatePlay, kSlideFromRight);
}

void DummyState::startSave()
{
    // mode is set before leaving; enter() reads it on return to know that a save result is
    // waiting. Save opens the browser with choose mode off, load with it on.
    mode = kEditorFromSave;
    openSlotList(userSlots(), kUserSlots, "user", lookupTag("SAVE"));
    requestSlotBrowser({1, kSlideFromBelow, -1, name(), name(), kSlideFromBelow, 1});
    setChooseModeFlag(false);
    setReturnState(this);
    switchTo(kStateSlotBrowser, kSlideFromAbove);
}

void DummyState::startLoad()
{
    mode = kEditorFromLoad;
    openSlotList(userSlots(), kUserSlots, "user", lookupTag("LOAD"));
    requestSlotBrowser({1, kSlideFromRight, -1, name(), name(), kSlideFromRight, 0});
    setChooseModeFlag(true);
    setReturnState(this);
    switchTo(kStateSlotBrowser, kSlideFromLeft);
}

void DummyState::askExit() { openDialog(exitDialog); }

// Writes the level into user slot `id` and records it in the slot index;
// `indexSaved` tells whether the index was written too.
static bool saveIntoSlot(Level *level, int id, const char *path, bool *indexSaved)
{
    makeDirectory("Levels");
    *indexSaved = false;
    // The slot index is only touched once the level file is written. indexSaved stays false when
    // either write fails.
    if (!level->saveLevel(path)) return false;
    SlotEntry &entry = userSlots()[id];
    entry.empty = false;
    // The title is cut to kSlotTitleMax characters and terminated by hand, because strncpy leaves
    // no terminator when the source is that long.
    strncpy(entry.title, level->title.c_str(), kSlotTitleMax);
    entry.title[kSlotTitleMax] = 0;
    *indexSaved = writeIndex(getText(settings(), "save", "prefix", "user"), userSlots(), kUserSlots);
    return true;
}

// The chosen slot of the last browser visit; false when there is none (the
// browser was left with Back).
static bool chosenSlot(int *id, const char **path)
{
    *id = getInt(params(), kParamsSlotBrowser, "id", -1);
    *path = getText(params(), kParamsSlotBrowser, "path", "");
    // The default -1 means no slot was chosen; ids past kUserSlots are refused as well.
    return *id >= 0 && *id < kUserSlots;
}

void DummyState::pickUpSave()
{
    int id;
    const char *path;
    if (!chosenSlot(&id, &path) || !*path) {
        logInfo("Save cancelled");
        return;
    }
    // The level id is the slot plus an offset from settings: slot 3 with the default 60 gives 63.
    level->levelId = id + getInt(settings(), "save", "idoffset", 60);
    level->campaignMark = getInt(settings(), "save", "campaign", 0);
    bool indexSaved = false;
    if (!saveIntoSlot(level, id, path, &indexSaved)) {
        showMessage("DISK_WRITE_FAIL1", lastDiskFailureTag());
        return;
    }
    // savedSlot and the kept copy change only after the file is written, so unsaved edits are
    // measured against what is on disk.
    savedSlot = id;
    keepLevel();
    // The level is in its slot; the list shows its title once the index is written.
    if (!indexSaved) showMessage("INDEX_NOT_SAVED", lastDiskFailureTag());
}

void DummyState::keepLevel()
{
    TileMap *m = map();
    // Entry i is column i % 50 and row i / 50: entry 123 is column 23, row 2.
    for (int i = 0; i < 50 * 50; ++i) keptCells[i] = m->getCell(i % 50, i / 50);
    keptTitle = level->title;
    keptDescription = level->description;
}

bool DummyState::hasUnsavedEdits()
{
    TileMap *m = map();
    for (int i = 0; i < 50 * 50; ++i)
        if (keptCells[i] != m->getCell(i % 50, i / 50)) return true;
    return keptTitle != level->title || keptDescription != level->description;
}

void DummyState::pickUpLoad()
{
    int id;
    const char *path;
    // Loading counts as cancelled only when there is no valid slot, no path and no empty mark, all
    // three.
    if (!chosenSlot(&id, &path) && !*path && getInt(params(), kParamsSlotBrowser, "empty", 0) == 0) {
        // Back from the browser: the level being edited stays.
        logInfo("Load cancelled");
        return;
    }
    // An empty slot, or a choice without a path, starts a new level.
    if (!*path || getInt(params(), kParamsSlotBrowser, "empty", 0) > 0) {
        newLevel();
        return;
    }
    if (!level->loadLevel(path)) {
        // A failed load resets first, so the editor never keeps a half-read level, and only then
        // shows the message.
        newLevel();
        showMessage("DAMAGED_LEVEL1", "DAMAGED_LEVEL2");
        return;
    }
    savedSlot = id;
    keepLevel();
}

void DummyState::newLevel()
{
    TileMap *m = map();
    m->clear();
    // Rows 0 and 10 and columns 0 and 20 of the 21 x 11 block become wall: 60 cells framing the
    // play area.
    for (int column = 0; column <= 20; ++column)
        for (int row = 0; row <= 10; ++row)
            if (row == 0 || row == 10 || column == 0 || column == 20) m->setCell(column, row, kWallIndex);
    level->title = "Untitled";
    // A file that failed its checks half way leaves what it had read so far.
    level->description = "(no description)";
    level->author = userName();
    level->authorId = userId();
    level->fieldC = 0;
    level->fieldA = 0;
    level->levelId = 0;
    level->campaignMark = 0;
    level->uploaded = 0;
    level->starCount = 0;
    level->beaten = 0;
    // With no slot the level must be saved before an upload. keepLevel makes the fresh level count
    // as unchanged.
    savedSlot = -1;
    keepLevel();
}

void DummyState::requestUpload()
{
    if (level->uploaded) {
        logInfo("Checks failed");
        return;
    }
    // The editor's own record of the slot: a later visit to a slot browser
    // left with Back does not forget where the level was saved.
    const int id = savedSlot;
    // The checks run in order: a saved, non-empty slot, then a beaten level; only then comes the
    // question.
    if (id < 0 || id >= kUserSlots || userSlots()[id].empty) {
        logInfo("Level not saved");
        showMessage("MUST_SAVE_LEVEL", nullptr);
    } else if (!level->beaten) {
        logInfo("Level not beaten");
        showMessage("MUST_BEAT_LEVEL", nullptr);
    } else {
        openDialog(uploadDialog);
    }
}

void DummyState::confirmUpload()
{
    if (!netLoggedIn()) {
        // Both the login's success and its cancel lead back to this editor; mode tells enter()
        // that the return is from the login.
        sendLoginTargets(name(), name(), "_G_CANCEL");
        mode = kEditorFromLogin;
        switchTo(kStateLogin, kSlideFromAbove);
        return;
    }
    sendUpload();
}

void DummyState::sendUpload()
{
    logInfo("Upload ready.");
    level->author = userName();
    level->authorId = userId();
    // The starter runs only when the file was written; uploading is true only when the transfer
    // really began.
    uploading = level->saveLevel(kUploadPath) && gUploadStarter(kUploadPath) == 0;
    if (!uploading) {
        logError("Upload failed");
        showMessage("ERROR_UPLOADING", "PLEASE_TRY_AGAIN");
        return;
    }
    // The waiting dialog stays up until onEvent passes on the transfer's outcome.
    showWaiting();
}

void DummyState::uploadFinished(bool ok, int code)
{
    // Cleared first, so any later network event is ignored.
    uploading = false;
    if (!ok) {
        logInfo("Upload failed (%d)", code);
        showMessage("ERROR_UPLOADING", "PLEASE_TRY_AGAIN");
        return;
    }
    logInfo("Upload success");
    showMessage("UPLOAD_SUCCESSFUL", "YOUR_ID");
    level->uploaded = 1;
    if (btnUpload) btnUpload->visible = false;  // nothing more to upload
    int id;
    const char *path;
    bool indexSaved = false;
    // The slot comes from the last browser visit's parameters, not from savedSlot; a failure to
    // write it is only logged.
    if (chosenSlot(&id, &path) && *path && !saveIntoSlot(level, id, path, &indexSaved))
        logError("Uploaded level not saved : %s", path);
}

void DummyState::onEvent(const GSEvent &event, bool isCurrent, int flag)
{
    (void)isCurrent, (void)flag;
    // Only the answer to an upload this editor started counts.
    if (!uploading) return;
    if (event.id == kNetUploadDone)
        uploadFinished(true, 0);
    else if (event.id == kNetUploadFailed)
        uploadFinished(false, event.arg1);
}

bool DummyState::quickSave()
{
    makeDirectory("Levels");
    const bool saved = map()->save(kQuicksavePath);
    if (!saved) logError("Quicksave failed : %s", kQuicksavePath);
    return saved;
}

bool DummyState::quickLoad()
{
    if (!map()->load(kQuicksavePath)) return false;
    // The star count is recounted from the star tiles of the loaded map.
    level->starCount = map()->countTileId(kStarTileId);
    level->beaten = 0;  // another map: it needs its own play-test
    return true;
}

void DummyState::onGuiEvent(const GuiEvent &event)
{
    GenericElement *s = event.sender;
    if (!s) return;
    if (s == btnPause)
        openPauseMenu();
    else if (s == btnBack)
        closePauseMenu();
    else if (s == btnSave)
        startSave();
    else if (s == btnLoad) {
        // Unsaved edits first bring up the discard question, whose Yes goes on to startLoad.
        if (hasUnsavedEdits())
            openDialog(discardDialog);
        else
            startLoad();
    } else if (s == btnPlay)
        startPlayTest();
    else if (s == btnExit)
        askExit();
    else if (s == btnUpload)
        requestUpload();
    else if (s == btnShowPaint)
        toggleToolbox();
    else if (s == rPaint)
        setTool(kToolPaint);
    else if (s == rErase)
        setTool(kToolErase);
    else if (s == rScroll)
        setTool(kToolScroll);
    else if (s == tileList)
        selectTileRow(event.row);
    else if (s == exitDialog.first) {
        // Each dialog button closes the overlay before its action, so no overlay stays active
        // behind the next screen.
        closeDialog();
        switchTo(kStateMainMenu, kSlideFromLeft);
    } else if (s == uploadDialog.first) {
        closeDialog();
        confirmUpload();
    } else if (s == discardDialog.first) {
        closeDialog();
        startLoad();
    } else if (s == exitDialog.second || s == uploadDialog.second || s == discardDialog.second ||
               s == messageDialog.first) {
        // The No buttons and the message's OK only close.
        closeDialog();
    }
}
