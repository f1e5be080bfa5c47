// The editor's level actions: the check before a play-test and where its
// result goes, saving and loading through the slot browser, the play-test
// hand-over, the upload preconditions and the upload's answer.
#include "EditorFixture.h"
#include "ReadOnlyFolder.h"
#include "StateNames.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "online/NetEvents.h"

#include <memory>

namespace {

// Counts the starts and keeps the bytes of the file as they were at the moment the upload was
// handed over.
int gUploadStarts = 0;
std::string gUploadedBytes;

int acceptUpload(const char *path)
{
    gUploadStarts++;
    gUploadedBytes = readFile(path);
    // Zero counts as a started upload: after it, the editor waits with uploading set.
    return 0;
}

// A non-zero result makes sendUpload fail at once.
int refuseUpload(const char *) { return 1; }

}  // namespace

// Each case starts from a fresh level and lays its tiles along row 2 from column 2 onward. For
// example, the third case puts start at (2, 2), finish at (3, 2), portal 1a at (4, 2) and portal
// 2a at (5, 2).
TEST_F(EditorTest, FailedCheckShowsItsMessageAndStays)
{
    struct Case {
        std::vector<int> tiles;  // tile indices painted on row 2
        const char *message;
    };
    // The expected messages show the order of the checks: start, then finish, then red, green and
    // cyan pairs. The third case leaves both 1a and 2a unpaired but reports red, and the fourth
    // pairs 1a with 1b so the lone 2b reports green.
    const Case cases[] = {
        {{}, "Needs a start"},
        {{kStartIndex}, "Needs a finish"},
        {{kStartIndex, kFinishIndex, kPortal1aIndex, kPortal2aIndex}, "Red alone"},
        {{kStartIndex, kFinishIndex, kPortal1aIndex, kPortal1bIndex, kPortal2bIndex}, "Green alone"},
        {{kStartIndex, kFinishIndex, kPortal3aIndex}, "Cyan alone"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        editor->newLevel();
        for (size_t i = 0; i < c.tiles.size(); ++i) map()->setCell(2 + (int)i, 2, c.tiles[i]);
        editor->openPauseMenu();
        click(editor->btnPlay);
        // A failed check keeps the editor as the current screen instead of starting the play-test.
        EXPECT_STREQ(currentName(), kStateEditor);
        EXPECT_EQ(dialogLine(0), c.message);
        EXPECT_EQ(dialogLine(1), "");
        EXPECT_FALSE(editor->pauseOpen) << "the pause menu slides away under the message";
        EXPECT_FALSE(editor->btnPause->hidden);
        // The first button dismisses the message.
        click(editor->messageDialog.first);
        EXPECT_FALSE(editor->overlayActive());
    }
}

TEST_F(EditorTest, PassingLevelIsHandedToThePlayTest)
{
    paintPlayable();
    map()->setCell(7, 2, kPortal1aIndex);
    map()->setCell(8, 2, kPortal1bIndex);
    // The flag is reset here so the check below shows that the Play button set it.
    setPlayTestFlag(false);
    editor->openPauseMenu();
    click(editor->btnPlay);
    EXPECT_STREQ(currentName(), kStatePlay);
    // The level with a paired portal passes the check, so the flag is set and the play screen is
    // current.
    EXPECT_TRUE(playTestFlag());
    EXPECT_EQ(currentLevel(), editor->level);
    EXPECT_FALSE(editor->overlayActive());

    // Coming back keeps the level as it was, also after an earlier load.
    editor->mode = kEditorFromLoad;
    setText(params(), kParamsSlotBrowser, "path", "Levels/user0.qlv");
    setInt(params(), kParamsSlotBrowser, "id", 0);
    switchTo(editor, kSlideFromLeft);  // the load is picked up once ...
    paintPlayable();
    switchTo(kStatePlay, kSlideFromRight);
    switchTo(editor, kSlideFromLeft);  // ... and a play-test return does not load again
    EXPECT_EQ(map()->getCell(2, 2), kStartIndex);
}

TEST_F(EditorTest, SaveAndLoadRoundTripThroughASlot)
{
    paintPlayable();
    // Selecting row kStarIndex - 1 paints tile kStarIndex, as the check on cell (9, 9) below
    // confirms.
    editor->selectTileRow(kStarIndex - 1);
    editor->paintCell(9, 9);
    click(editor->btnSave);
    ASSERT_STREQ(currentName(), kStateSlotBrowser);
    // Opened from Save, the browser allows a title to be typed and is not in choose mode. Opened
    // from Load, it is.
    EXPECT_EQ(getInt(params(), kParamsSlotBrowser, "allowCustomize", 0), 1);
    EXPECT_FALSE(chooseModeFlag());
    browser->titleBox()->setText("Garden path");
    ASSERT_TRUE(browser->choose(3));
    ASSERT_STREQ(currentName(), kStateEditor);

    EXPECT_FALSE(userSlots()[3].empty);
    EXPECT_STREQ(userSlots()[3].title, "Garden path");
    // The index has one line per slot. Slots 0 to 2 are empty, so it begins with three bare
    // newlines, and slot 3's line holds the title.
    EXPECT_EQ(readFile("Levels/user.dat").substr(0, 3), "\n\n\n");
    EXPECT_NE(readFile("Levels/user.dat").find("\nGarden path\n"), std::string::npos);
    Level saved(0);
    ASSERT_TRUE(saved.loadLevel("Levels/user3.qlv"));
    EXPECT_EQ(saved.title, "Garden path");
    // With the default save settings, slot 3 gets id 63.
    EXPECT_EQ(saved.levelId, 3 + 60);
    EXPECT_EQ(saved.starCount, 1);
    EXPECT_EQ(saved.map->getCell(9, 9), kStarIndex);

    // Saving over the filled slot asks first: No keeps the saved level, Yes replaces it.
    click(editor->btnSave);
    browser->titleBox()->setText("Other path");
    // choose returns false while it shows the replace question. The second button, No, returns to
    // the browser and leaves the slot's title unchanged.
    EXPECT_FALSE(browser->choose(3));
    EXPECT_EQ(browser->overlay(), browser->replaceQuestion().panel);
    click(browser->replaceQuestion().second);
    EXPECT_STREQ(currentName(), kStateSlotBrowser);
    EXPECT_STREQ(userSlots()[3].title, "Garden path");
    EXPECT_FALSE(browser->choose(3));
    click(browser->replaceQuestion().first);
    ASSERT_STREQ(currentName(), kStateEditor);
    EXPECT_STREQ(userSlots()[3].title, "Other path");

    // Paint over it, then load the slot back.
    editor->newLevel();
    EXPECT_EQ(map()->getCell(2, 2), 0);
    click(editor->btnLoad);
    ASSERT_STREQ(currentName(), kStateSlotBrowser);
    EXPECT_TRUE(chooseModeFlag());
    ASSERT_TRUE(browser->choose(3));
    ASSERT_STREQ(currentName(), kStateEditor);
    EXPECT_EQ(map()->getCell(2, 2), kStartIndex);
    EXPECT_EQ(map()->getCell(9, 9), kStarIndex);
    EXPECT_EQ(editor->level->title, "Other path");
    EXPECT_EQ(editor->level->starCount, 1);
}

// A save that is not written whole says what is missing and why.
TEST_F(EditorTest, SaveFailuresSayWhatWasNotWritten)
{
    struct Case {
        const char *name;
        int slot;
        bool readOnlyLevels;  // else the index's name is taken by a folder
        const char *title, *line;
        // Tells whether the level file itself is expected to exist afterwards.
        bool levelSaved;
    } cases[] = {
        {"the index cannot be written", 5, false, "List not saved", "Disk trouble", true},
        {"read-only Levels folder", 6, true, "Not saved", "Read-only", false},  // last: it may be skipped
    };
    paintPlayable();
    mkdir("Levels", 0755);
    // A folder with the index's name makes writing the index fail while the level file can still
    // be written, which is the first case.
    unlink("Levels/user.dat");  // the index the fixture wrote gives its name to a folder
    ASSERT_EQ(mkdir("Levels/user.dat", 0755), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        click(editor->btnSave);
        ASSERT_STREQ(currentName(), kStateSlotBrowser);
        browser->titleBox()->setText("Garden path");
        std::unique_ptr<ReadOnlyFolder> readOnly;
        // The ReadOnlyFolder lives only for this pass of the loop.
        if (c.readOnlyLevels) readOnly.reset(new ReadOnlyFolder("Levels"));
        if (readOnly && !readOnly->works()) {
            GTEST_SKIP() << "this file system lets the folder be written";
        }
        ASSERT_TRUE(browser->choose(c.slot));
        ASSERT_STREQ(currentName(), kStateEditor);
        ASSERT_TRUE(editor->overlayActive());
        EXPECT_EQ(editor->overlay(), editor->messageDialog.panel);
        EXPECT_EQ(editor->messageDialog.title->text, c.title);
        EXPECT_EQ(editor->messageDialog.text->text, c.line);
        const std::string file = "Levels/user" + std::to_string(c.slot) + ".qlv";
        // The level file exists only when the level itself was written, which is in the first case
        // only.
        EXPECT_EQ(access(file.c_str(), F_OK) == 0, c.levelSaved);
        click(editor->messageDialog.first);
        EXPECT_FALSE(editor->overlayActive());
    }
}

// With these settings the saved id is the idoffset (100 for slot 0), the campaign mark is stored,
// and the index is named after the prefix (campaign.dat). The untitled level's title is on the
// first line.
TEST_F(EditorTest, SaveSettingsChooseIdAndIndex)
{
    setInt(settings(), "save", "idoffset", 100);
    setInt(settings(), "save", "campaign", 1);
    setText(settings(), "save", "prefix", "campaign");
    click(editor->btnSave);
    ASSERT_TRUE(browser->choose(0));
    Level saved(0);
    ASSERT_TRUE(saved.loadLevel("Levels/user0.qlv"));
    EXPECT_EQ(saved.levelId, 100);
    EXPECT_EQ(saved.campaignMark, 1);
    EXPECT_EQ(readFile("Levels/campaign.dat").substr(0, 9), "Untitled\n");
}

TEST_F(EditorTest, MainMenuEditOpensTheChosenOwnLevel)
{
    // Slot 1 receives a playable level, then the editor is cleared.
    paintPlayable();
    click(editor->btnSave);
    ASSERT_TRUE(browser->choose(1));
    editor->newLevel();

    struct Case {
        int slot;  // -1: back from the browser
        const char *arrivesAt;
        int startCell;  // tile at (2, 2) afterwards
    };
    // Slot 7 is empty and gives a new level. Slot 1 gives back the saved start. Going back lands
    // in the main menu, and the editor still holds the slot 1 level from the previous case. Every
    // case expects a wall at (0, 0).
    const Case cases[] = {{7, kStateEditor, 0}, {1, kStateEditor, kStartIndex}, {-1, kStateMainMenu, kStartIndex}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slot);
        editor->openPauseMenu();
        switchTo(menu, kSlideNone);
        // Reset before each case, so each case shows that choosing a level from the menu sets the
        // flag again.
        setPlayTestFlag(false);
        menu->btnEdit->activate();
        ASSERT_STREQ(currentName(), kStateSlotBrowser);
        if (c.slot >= 0)
            ASSERT_TRUE(browser->choose(c.slot));
        else
            browser->goBack();
        EXPECT_STREQ(currentName(), c.arrivesAt);
        EXPECT_EQ(map()->getCell(2, 2), c.startCell);
        EXPECT_EQ(map()->getCell(0, 0), kWallIndex);
        if (c.slot >= 0) {
            EXPECT_TRUE(playTestFlag());
            EXPECT_FALSE(editor->pauseOpen) << "a level chosen in the menu starts with the pause menu closed";
            EXPECT_FALSE(editor->btnPause->hidden);
        }
    }
}

TEST_F(EditorTest, BackFromTheBrowserKeepsTheLevel)
{
    paintPlayable();
    click(editor->btnSave);
    browser->goBack();
    ASSERT_STREQ(currentName(), kStateEditor);
    // Backing out of Save leaves the index with only empty lines, one per slot.
    EXPECT_EQ(readFile("Levels/user.dat"), std::string(kUserSlots, '\n')) << "nothing saved";

    click(editor->btnLoad);
    browser->goBack();
    ASSERT_STREQ(currentName(), kStateEditor);
    EXPECT_EQ(map()->getCell(2, 2), kStartIndex);
}

TEST_F(EditorTest, LoadingAnEmptyOrBrokenSlotStartsANewLevel)
{
    paintPlayable();
    click(editor->btnLoad);
    // Unsaved edits: asked before anything is loaded over them.
    ASSERT_EQ(editor->overlay(), editor->discardDialog.panel);
    ASSERT_STREQ(currentName(), kStateEditor);
    click(editor->discardDialog.first);
    ASSERT_TRUE(browser->choose(5));  // empty slot
    EXPECT_EQ(map()->getCell(2, 2), 0);
    // The new level from the empty slot has an empty (2, 2) and a wall at (20, 10).
    EXPECT_EQ(map()->getCell(20, 10), kWallIndex);
    EXPECT_FALSE(editor->overlayActive());

    // A slot file that fails its last check (the checksum) after its texts were read.
    {
        Level broken(0);
        broken.description = "Half read";
        broken.author = "stranger";
        ASSERT_TRUE(broken.saveLevel("Levels/user6.qlv"));
        std::string bytes = readFile("Levels/user6.qlv");
        // XORing the last byte with 0x5a changes it, so the file fails its last check after its
        // texts have been read.
        bytes.back() ^= 0x5a;
        writeFile("Levels/user6.qlv", bytes);
    }
    // The index is read again so that slot 6 is listed as filled.
    readIndex("user", userSlots(), kUserSlots, kUserIdOffset);
    ASSERT_FALSE(userSlots()[6].empty);
    paintPlayable();
    editor->level->title = "Mine";
    click(editor->btnLoad);
    click(editor->discardDialog.first);
    ASSERT_TRUE(browser->choose(6));
    ASSERT_STREQ(currentName(), kStateEditor);
    EXPECT_EQ(map()->getCell(2, 2), 0);
    // None of the texts from the half-read file survive. The level gets the default title and
    // description, and the current user as author.
    EXPECT_EQ(editor->level->title, "Untitled");
    EXPECT_EQ(editor->level->description, "(no description)");
    EXPECT_EQ(editor->level->author, userName());
    EXPECT_EQ(dialogLine(0), "Level damaged");  // in the player's language
}

// The upload checks come in this order: saved, then beaten, then not already uploaded. Each
// refusal leaves its own log line.
TEST_F(EditorTest, UploadNeedsASavedAndBeatenLevel)
{
    LogCapture log("editor-test.log");
    paintPlayable();
    click(editor->btnUpload);
    EXPECT_TRUE(log.has("Level not saved"));
    EXPECT_EQ(dialogLine(0), "Save first");
    click(editor->messageDialog.first);

    click(editor->btnSave);
    ASSERT_TRUE(browser->choose(2));
    click(editor->btnUpload);
    EXPECT_TRUE(log.has("Level not beaten"));
    EXPECT_EQ(dialogLine(0), "Beat it first");
    click(editor->messageDialog.first);

    // A finished play-test marks the level beaten; then the upload is offered.
    editor->level->beaten = 1;
    click(editor->btnUpload);
    EXPECT_EQ(editor->overlay(), editor->uploadDialog.panel);
    EXPECT_TRUE(editor->overlayActive());
    // The second button closes the upload question without uploading.
    click(editor->uploadDialog.second);
    EXPECT_FALSE(editor->overlayActive());

    // Backing out of a slot browser (Save or Load) does not forget the slot.
    for (GButton *opener : {editor->btnSave, editor->btnLoad}) {
        click(opener);
        browser->goBack();
        ASSERT_STREQ(currentName(), kStateEditor);
        click(editor->btnUpload);
        EXPECT_EQ(editor->overlay(), editor->uploadDialog.panel);
        click(editor->uploadDialog.second);
    }

    // Any edit afterwards needs a new play-test.
    editor->selectTileRow(1);
    editor->paintCell(12, 5);
    click(editor->btnUpload);
    EXPECT_EQ(dialogLine(0), "Beat it first");
    click(editor->messageDialog.first);

    // An uploaded level is not uploaded again.
    editor->level->beaten = 1;
    editor->level->uploaded = 1;
    click(editor->btnUpload);
    // An uploaded level fails the checks without showing any dialog.
    EXPECT_TRUE(log.has("Checks failed"));
    EXPECT_FALSE(editor->overlayActive());
}

TEST_F(EditorTest, ConfirmedUploadWithoutLoginGoesThroughTheLogin)
{
    // With no login, confirming goes to the login screen, which is told to come back to the editor
    // whether the user logs in or cancels.
    editor->confirmUpload();
    EXPECT_STREQ(currentName(), kStateLogin);
    EXPECT_STREQ(getText(params(), kStateLogin, "okState", ""), kStateEditor);
    EXPECT_STREQ(getText(params(), kStateLogin, "cancelState", ""), kStateEditor);
    EXPECT_STREQ(getText(params(), kStateLogin, "cancelTag", ""), "_G_CANCEL");
    paintPlayable();
    switchTo(editor, kSlideFromLeft);
    // (2, 2) is painted while away, so it stays only if the editor loads nothing on the way back.
    // The editor also ends up in editing mode.
    EXPECT_EQ(map()->getCell(2, 2), kStartIndex) << "nothing is loaded on the way back";
    EXPECT_EQ(editor->mode, kEditorEditing);
}

TEST_F(EditorTest, UploadAnswersAreShownAndRecorded)
{
    LogCapture log("editor-test.log");
    paintPlayable();
    click(editor->btnSave);
    ASSERT_TRUE(browser->choose(4));
    editor->level->beaten = 1;

    // An answer nobody asked for changes nothing.
    postEvent(editor, kNetUploadDone);
    deliverEvents();
    EXPECT_EQ(editor->level->uploaded, 0);

    // Failure: message, the level stays not uploaded.
    editor->uploading = true;
    postEvent(editor, kNetUploadFailed, 0);
    deliverEvents();
    EXPECT_FALSE(editor->uploading);
    EXPECT_EQ(editor->level->uploaded, 0);
    EXPECT_EQ(dialogLine(0), "Upload failed");
    EXPECT_EQ(dialogLine(1), "Try again");

    // Success: message, uploaded, the slot file rewritten with the flag, and
    // the pause menu offers no second upload.
    netSetConnectionAllowed(true);
    editor->openPauseMenu();
    ASSERT_TRUE(editor->btnUpload->visible);
    netSetConnectionAllowed(false);
    editor->uploading = true;
    postEvent(editor, kNetUploadDone);
    deliverEvents();
    EXPECT_TRUE(log.has("Upload success"));
    EXPECT_EQ(dialogLine(0), "Uploaded");
    EXPECT_EQ(dialogLine(1), "Online now");
    EXPECT_EQ(editor->level->uploaded, 1);
    EXPECT_FALSE(editor->btnUpload->visible);
    Level saved(0);
    // The success answer rewrote slot 4's file, so the uploaded mark and the map are both on disk.
    ASSERT_TRUE(saved.loadLevel("Levels/user4.qlv"));
    EXPECT_EQ(saved.uploaded, 1);
    EXPECT_EQ(saved.map->getCell(2, 2), kStartIndex);
}

TEST_F(EditorTest, UploadSendsTheLevelWithTheAccountAsAuthor)
{
    setUserName("tester");
    setUserId(77);
    paintPlayable();
    editor->level->author = "someone";
    gUploadStarts = 0;
    setLevelUploadStarter(acceptUpload);
    // sendUpload writes upload.tmp with the account's name and id in place of the level's author,
    // then passes that path to the starter.
    editor->sendUpload();
    EXPECT_EQ(gUploadStarts, 1);
    EXPECT_TRUE(editor->uploading);
    EXPECT_EQ(editor->overlay(), editor->waitDialog.panel);
    Level sent(0);
    ASSERT_TRUE(sent.loadLevel("upload.tmp"));
    EXPECT_EQ(sent.author, "tester");
    EXPECT_EQ(sent.authorId, 77);
    EXPECT_EQ(sent.map->getCell(2, 2), kStartIndex);
    EXPECT_EQ(gUploadedBytes, readFile("upload.tmp"));

    // While waiting the level stays as it was sent.
    editor->onKeyDown(SDLK_KP4);
    editor->onKeyDown(SDLK_F7);
    EXPECT_EQ(map()->getCell(2, 2), kStartIndex);

    // The spinner turns while waiting.
    const float angle = editor->waitDialog.spare->angle;
    // A single step turns the spinner in the wait dialog.
    steps(1);
    EXPECT_NE(editor->waitDialog.spare->angle, angle);

    // An upload that cannot start fails at once instead of waiting.
    editor->uploading = false;
    setLevelUploadStarter(refuseUpload);
    editor->sendUpload();
    EXPECT_FALSE(editor->uploading);
    EXPECT_EQ(dialogLine(0), "Upload failed");
    // Restores the account, so later tests do not see this test's name or id.
    setUserName("no-name");
    setUserId(0);
}

TEST_F(EditorTest, ExitAsksFirst)
{
    editor->openPauseMenu();
    click(editor->btnExit);
    EXPECT_EQ(editor->overlay(), editor->exitDialog.panel);
    // The second button keeps the editor open. The first leaves for the main menu.
    click(editor->exitDialog.second);
    EXPECT_STREQ(currentName(), kStateEditor);
    click(editor->btnExit);
    click(editor->exitDialog.first);
    EXPECT_STREQ(currentName(), kStateMainMenu);
}
