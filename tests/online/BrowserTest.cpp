// The online level browser driven headless frame by frame against the real
// level server: listing, paging, the empty list, downloading into a "net"
// slot through the slot browser, and the failure messages.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "OnlineFixture.h"
#include "StateNames.h"
#include "gui/GButton.h"
#include "gui/GInputBox.h"
#include "gui/GLabel.h"
#include "gui/GList.h"
#include "level/GameData.h"
#include "online/NetInterface.h"
#include "online/OnlineBrowser.h"
#include "online/RunWatch.h"
#include "util/Language.h"
#include "util/Settings.h"

namespace {

TEST(RatingColour, RunsFromCyanThroughRedAndYellowToGreen)
{
    struct Case {
        int rating;
        Colour colour;
    } cases[] = {
        {-3, {0, 1, 1}}, {0, {0, 1, 1}}, {25, {1, 0.5f, 0}}, {50, {1, 1, 0}}, {75, {0.5f, 1, 0}}, {100, {0, 1, 0}},
    };
    // Checks one point per quarter; a negative rating gives the same cyan as 0.
    for (const Case &c : cases) {
        Colour got = ratingColour(c.rating);
        EXPECT_FLOAT_EQ(got.r, c.colour.r) << c.rating;
        EXPECT_FLOAT_EQ(got.g, c.colour.g) << c.rating;
        EXPECT_FLOAT_EQ(got.b, c.colour.b) << c.rating;
    }
}

class Browser : public OnlineTest {
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        // A language file holding only the tags these tests read, so captions compare against
        // known English text.
        writeFile("lang-en.txt", "[Language]\nOB_NO_RESULTS=No levels found.\nOB_PLEASE_WAIT=Please wait...\n"
                                 "OB_DOWNLOADING=Downloading...\nOB_ERROR=Something went wrong.\n"
                                 "OB_NO_RESPONSE=The server does not answer.\n_G_OK=OK\n"
                                 "CONNECTION_FAIL1=Cannot reach the level server.\nOB_PICK_LEVEL=Pick one.\n"
                                 "NET_TIMEOUT1=The level server is too slow.\n_G_CANCEL=Cancel\n"
                                 "OB_YOU=You\nOB_RUN_SAVED=Saved.\n");
        resetLanguages();
        loadLanguage("lang-en.txt", 0);
        setLanguage(0);
        shutdownStateManager();
        // Restarting leaves exactly the four states below registered.
        initStateManager();
        setTransitionsEnabled(false);
        clearStore(params());
        for (GameState *s : std::initializer_list<GameState *>{&screen, &requester, &slots, &menu}) registerState(s);
        loadAllStates();
        refreshAllTexts();
        // Every test begins on the browser.
        switchTo(&screen, kSlideNone);
    }
    void TearDown() override
    {
        OnlineTest::TearDown();
        resetLanguages();
    }
    void frame()
    {
        // Queued events, such as answers the network worker posted, are delivered before the step,
        // so the frame handles them.
        deliverEvents();
        screen.stepState(800, 480);
    }
    void press(GenericElement *element)
    {
        // Builds the activation a tap would produce and hands it straight to the screen.
        GuiEvent event = {element, element->id, kGuiActivated, 0, false};
        screen.onGuiEvent(event);
    }
    // Presses and runs frames until the request it started has answered.
    void pressAndWait(GenericElement *element)
    {
        press(element);
        // Waits for the worker's request to finish, then runs three frames so its answer, and
        // anything it triggers, is handled.
        joinNetWorker();
        for (int i = 0; i < 3; ++i) frame();
    }
    // Two levels by "ana" on the server, "Cliffs" first.
    void uploadTwo()
    {
        ASSERT_TRUE(logIn("ana", "secret"));
        upload(makeLevel("Cliffs", 1));
        cliffs = uploadedId();
        // Caves is uploaded second, and the "New" list shows it first.
        upload(makeLevel("Caves", 2));
        caves = uploadedId();
        // Drops the events the uploads posted, so the browser's first frame does not see them.
        clearEvents();
    }

    OnlineBrowser screen;
    RecorderState slots{kStateSlotBrowser};
    RecorderState menu{kStateMainMenu};
    int cliffs = 0, caves = 0;
};

TEST_F(Browser, CategoriesListThePageWithItsLabel)
{
    uploadTwo();
    pressAndWait(screen.btnNew);
    EXPECT_FALSE(screen.messageOpen());
    EXPECT_FALSE(screen.queryPending());
    ASSERT_EQ(screen.results->itemCount(), 2);
    // Rows read "#<id> - <title> (<author>)".
    EXPECT_EQ(std::string(screen.results->item(0)), "#" + std::to_string(caves) + " - Caves (ana)");
    EXPECT_EQ(std::string(screen.results->item(1)), "#" + std::to_string(cliffs) + " - Cliffs (ana)");
    // Unrated levels have a blue component of 1, the cyan the rating colour gives at 0.
    EXPECT_FLOAT_EQ(screen.results->itemColours[0].b, 1.0f) << "unrated levels are cyan";
    EXPECT_STREQ(screen.pageLabel->caption(), "1/1");
    EXPECT_FALSE(screen.noResults->visible);

    screen.idBox->setText(std::to_string(cliffs).c_str());
    pressAndWait(screen.btnSearch);
    ASSERT_EQ(screen.levelCount(), 1);
    EXPECT_STREQ(screen.entry(0).title, "Cliffs");

    // Logging in as bob changes whose levels "My" asks for.
    ASSERT_TRUE(logIn("bob", "pw"));
    screen.idBox->setText("");
    pressAndWait(screen.btnMy);
    EXPECT_EQ(screen.queryType(), kQueryOwn);
    EXPECT_EQ(screen.levelCount(), 0) << "bob has uploaded nothing";
    EXPECT_TRUE(screen.noResults->visible);
    EXPECT_STREQ(screen.pageLabel->caption(), "1/1");
}

std::string gWatched;

bool recordWatch(const char *path, int levelId)
{
    // Records the path and level id the watcher is called with, for comparison below.
    gWatched = std::string(path) + " " + std::to_string(levelId);
    return true;
}

TEST_F(Browser, TheBoardShowsTheBestRunsAndThePlayersPlaceAndARunDownloadsToBeWatched)
{
    uploadTwo();  // ana is logged in
    LevelStore &store = levelServerStore(server.get());
    // bob is created directly in the server's store, never logging in.
    int bob = createUser(store, "bob", kUnusableHash), rank = 0;
    // Times appear as m:ss.cc, so 10000 shows as 0:10.00 and ana's 11990 as 0:11.99; the score of
    // 2500 is shown as given.
    NewRun bobs = {cliffs, bob, 600, 10000, 2500, 0, "bob's run"};
    NewRun anas = {cliffs, findUser(store, "ana").id, 660, 11990, 2400, 0, "ana's run"};
    ASSERT_EQ(addRun(store, bobs, &rank), kRunKept);
    ASSERT_EQ(addRun(store, anas, &rank), kRunKept);
    pressAndWait(screen.btnNew);
    // Row 1 is Cliffs, because the newer Caves is row 0.
    screen.results->setSelection(1);  // Cliffs
    pressAndWait(screen.btnBoard);
    ASSERT_TRUE(screen.boardShown());
    EXPECT_FALSE(screen.messageOpen());
    ASSERT_EQ(screen.results->itemCount(), 2);
    EXPECT_STREQ(screen.results->item(0), "1. bob  0:10.00  2500");
    EXPECT_STREQ(screen.results->item(1), "2. ana  0:11.99  2400");
    // ana is logged in, so her own place is shown below the board.
    EXPECT_STREQ(screen.ownLabel->caption(), "You #2  0:11.99  2400");
    EXPECT_FALSE(screen.btnNext->visible) << "no paging on a board";

    // Without a watcher the player is told where the run went.
    screen.results->setSelection(0);
    pressAndWait(screen.btnDownload);
    // A downloaded run is saved as Runs/<level id>-<run id>.qrp holding the run's data.
    std::string path = "Runs/" + std::to_string(cliffs) + "-" + std::to_string(screen.board().runs[0].runId) + ".qrp";
    EXPECT_EQ(readFile(path), "bob's run");
    EXPECT_STREQ(screen.message().title->caption(), "Saved.");
    press(screen.message().first);
    // With one, the run's level comes too, and the play screen is sent to it.
    gWatched.clear();
    // The level must be downloaded again so the test can see it arrive after the run.
    unlink(("Runs/" + std::to_string(cliffs) + ".qlv").c_str());  // from an earlier run of this test
    setRunWatcher(recordWatch);
    screen.results->setSelection(1);
    press(screen.btnDownload);
    joinNetWorker();
    frame();  // the run arrives and the level is asked for; it can arrive no sooner than the next frame
    EXPECT_TRUE(gWatched.empty()) << "not before its level is here";
    joinNetWorker();
    for (int i = 0; i < 3; ++i) frame();
    setRunWatcher(nullptr);
    path = "Runs/" + std::to_string(cliffs) + "-" + std::to_string(screen.board().runs[1].runId) + ".qrp";
    EXPECT_EQ(readFile(path), "ana's run");
    // The watcher gets the run's path and the level's id.
    EXPECT_EQ(gWatched, path + " " + std::to_string(cliffs));
    EXPECT_FALSE(screen.messageOpen());
    const std::string levelPath = "Runs/" + std::to_string(cliffs) + ".qlv";
    // The downloaded level's path is left in the slot browser parameters, where play reads it.
    EXPECT_EQ(getText(params(), kParamsSlotBrowser, "path", ""), levelPath);
    Level watched(0);
    ASSERT_TRUE(watched.loadLevel(levelPath.c_str()));
    EXPECT_EQ(watched.title, "Cliffs");

    pressAndWait(screen.btnBoard);
    EXPECT_FALSE(screen.boardShown()) << "pressed again: back to the levels";
    EXPECT_EQ(screen.results->itemCount(), 2);
    EXPECT_TRUE(screen.btnNext->visible);
}

TEST_F(Browser, PagingPastEitherEndSendsNothing)
{
    // Nothing was uploaded, so the rating list has one page.
    pressAndWait(screen.btnRating);
    ASSERT_EQ(screen.pageCount(), 1);
    clearEvents();
    press(screen.btnNext);
    press(screen.btnPrev);
    EXPECT_FALSE(screen.queryPending());
    EXPECT_FALSE(screen.messageOpen());
    // No network handle shows that neither press sent a request.
    EXPECT_EQ(getStatus(), kNetNoHandle);
}

TEST_F(Browser, DownloadGoesThroughTheSlotBrowserIntoANetSlot)
{
    uploadTwo();
    pressAndWait(screen.btnNew);
    // With no row selected, the press starts no download.
    press(screen.btnDownload);
    EXPECT_FALSE(screen.downloadPending()) << "nothing selected";
    screen.results->setSelection(1);  // Cliffs
    press(screen.btnDownload);
    EXPECT_TRUE(screen.downloadPending());
    EXPECT_TRUE(screen.messageOpen());
    joinNetWorker();
    // One frame takes the downloaded level to the slot browser.
    frame();
    ASSERT_EQ(currentState(), &slots);
    EXPECT_TRUE(screen.awaitingSave());
    EXPECT_STREQ(getText(params(), kParamsSlotBrowser, "prefix", ""), "net");
    EXPECT_STREQ(getText(params(), kParamsSlotBrowser, "okState", ""), kStateOnlineBrowser);
    EXPECT_EQ(getInt(params(), kParamsSlotBrowser, "allowEmpty", 0), 1);
    // The slot browser is set up for the net collection, allows empty slots, and returns here.
    EXPECT_EQ(currentSlotCount(), kNetSlots);

    // The player picks slot 4 in the slot browser, which comes back here.
    setText(params(), kParamsSlotBrowser, "path", "Levels/net4.qlv");
    setInt(params(), kParamsSlotBrowser, "id", 4);
    switchTo(&screen, kSlideNone);
    // Coming back with a chosen slot ends the wait and saves the level into that slot.
    EXPECT_FALSE(screen.awaitingSave());
    Level level(0);
    ASSERT_TRUE(level.loadLevel("Levels/net4.qlv"));
    EXPECT_EQ(level.title, "Cliffs");
    EXPECT_EQ(level.levelId, cliffs);
    EXPECT_FALSE(netSlots()[4].empty);
    EXPECT_STREQ(netSlots()[4].title, "Cliffs");
    // The net index now lists the level by title.
    EXPECT_NE(readFile("Levels/net.dat").find("Cliffs"), std::string::npos);
}

TEST_F(Browser, ADownloadWhoseIndexCannotBeWrittenSaysSo)
{
    uploadTwo();
    mkdir("Levels", 0755);
    // Removes an index file left by an earlier run, so the mkdir below can succeed.
    unlink("Levels/net.dat");                     // an index from an earlier download
    ASSERT_EQ(mkdir("Levels/net.dat", 0755), 0);  // the index's name is taken
    struct Cleanup {
        // Removes the blocking folder on scope exit, including when an ASSERT ends the test early.
        ~Cleanup() { rmdir("Levels/net.dat"); }
    } cleanup;
    pressAndWait(screen.btnNew);
    screen.results->setSelection(1);
    press(screen.btnDownload);
    joinNetWorker();
    frame();
    ASSERT_EQ(currentState(), &slots);
    setText(params(), kParamsSlotBrowser, "path", "Levels/net4.qlv");
    setInt(params(), kParamsSlotBrowser, "id", 4);
    switchTo(&screen, kSlideNone);
    Level level(0);
    // The level is saved even though its index could not be written.
    EXPECT_TRUE(level.loadLevel("Levels/net4.qlv")) << "the level itself is in its slot";
    ASSERT_TRUE(screen.messageOpen());
    EXPECT_EQ(screen.message().title->text, lookupTag("INDEX_NOT_SAVED"));
    EXPECT_EQ(screen.message().text->text, lookupTag("DISK_WRITE_FAIL2"));
}

TEST_F(Browser, BackingOutOfTheSlotChoiceSavesNothing)
{
    uploadTwo();
    // A stale path that the returning browser must not take for a chosen slot.
    setText(params(), kParamsSlotBrowser, "path", "Levels/net7.qlv");  // from playing a level earlier
    pressAndWait(screen.btnNew);
    screen.results->setSelection(0);
    press(screen.btnDownload);
    joinNetWorker();
    frame();
    ASSERT_EQ(currentState(), &slots);
    switchTo(&screen, kSlideNone);  // cancelled: the slot browser leaves no path
    struct stat info;
    // No level was written to the stale path.
    EXPECT_NE(stat("Levels/net7.qlv", &info), 0);
}

TEST_F(Browser, FailuresShowTheirMessageAndTheBrowserStaysUsable)
{
    uploadTwo();
    pressAndWait(screen.btnNew);
    // The server is stopped after the listing, so the next request cannot connect.
    server.stop();
    screen.results->setSelection(0);
    press(screen.btnDownload);
    joinNetWorker();
    frame();
    EXPECT_EQ(currentState(), &screen);
    // A server that is gone says so, the same way for every request.
    EXPECT_STREQ(screen.message().title->caption(), "Cannot reach the level server.");
    EXPECT_TRUE(screen.message().first->visible);
    press(screen.message().first);
    EXPECT_FALSE(screen.messageOpen());

    pressAndWait(screen.btnNew);
    EXPECT_STREQ(screen.message().title->caption(), "Cannot reach the level server.");
    // A failure message offers only its first button.
    EXPECT_FALSE(screen.message().spare->visible);
    EXPECT_EQ(screen.levelCount(), 2) << "the last page stays listed";
    press(screen.message().first);
    screen.results->setSelection(-1);
    press(screen.btnDownload);
    // Download with no row shows a prompt instead of sending a request.
    EXPECT_STREQ(screen.message().title->caption(), "Pick one.") << "no row: the player is told";

    press(screen.btnBack);
    EXPECT_EQ(currentState(), &menu);
}

TEST_F(Browser, ASilentServerTimesOutWithItsOwnMessageAndTheWaitCanBeCancelled)
{
    // Takes connections (into the kernel's backlog) and never answers.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Port 0 from the zeroed address lets the kernel pick a free port, which getsockname reads
    // back.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, (sockaddr *)&address, sizeof address), 0);
    // Connections wait in the backlog and accept is never called, so the request connects but gets
    // no answer.
    ASSERT_EQ(listen(fd, 4), 0);
    socklen_t length = sizeof address;
    getsockname(fd, (sockaddr *)&address, &length);
    setServerAddress(("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port))).c_str());

    const auto start = std::chrono::steady_clock::now();
    pressAndWait(screen.btnNew);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The request must give up by timeout well before 15 seconds.
    EXPECT_LT(waited, std::chrono::seconds(15));
    EXPECT_EQ(netLastFailure(), kNetFailTimeout);
    EXPECT_STREQ(screen.message().title->caption(), "The level server is too slow.");
    press(screen.message().first);

    press(screen.btnNew);
    // While a request waits, the message's first button is Cancel.
    EXPECT_STREQ(screen.message().first->caption(), "Cancel");
    press(screen.message().first);
    EXPECT_FALSE(screen.messageOpen()) << "Cancel closes the wait at once";
    close(fd);  // the request fails now, after the wait was cancelled
    joinNetWorker();
    for (int i = 0; i < 3; ++i) frame();
    // Frames run after the late failure still show nothing, since the wait was cancelled.
    EXPECT_FALSE(screen.messageOpen()) << "the late failure of a cancelled wait is not shown";
}

}  // namespace
