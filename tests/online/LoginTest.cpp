// The sealed credentials file, and the login screen driven headless frame by
// frame against the real level server.
#include <sys/stat.h>

#include "GameEvents.h"
#include "OnlineFixture.h"
#include "StateNames.h"
#include "gui/GButton.h"
#include "gui/GInputBox.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "level/GameData.h"
#include "online/Credentials.h"
#include "online/LoginState.h"
#include "util/Language.h"

namespace {

TEST(Credentials, WriteThenReadGivesTheSameTextsAndEveryFlippedByteIsNoticed)
{
    // Reading also checks that the file is intact, not just that its texts come back.
    ASSERT_TRUE(writeCredentials("c.dat", "marko", "tajna"));
    char user[32], password[32];
    ASSERT_TRUE(readCredentials("c.dat", user, password));
    EXPECT_STREQ(user, "marko");
    EXPECT_STREQ(password, "tajna");

    std::string sealed = readFile("c.dat");
    // The sealed file is 44 bytes for these texts.
    EXPECT_EQ(sealed.size(), 4 + 4 + 4 + 2 * 12 + 4 + 4u);
    for (size_t i = 0; i < sealed.size(); ++i) {
        std::string altered = sealed;
        // Flipping one bit in any byte, header or tail included, must make reading fail and leave
        // user empty.
        altered[i] ^= 0x10;
        writeFile("altered.dat", altered);
        EXPECT_FALSE(readCredentials("altered.dat", user, password)) << "byte " << i;
        EXPECT_STREQ(user, "");
    }
    // A file one byte short, or one that is missing, is refused as well.
    writeFile("short.dat", sealed.substr(0, sealed.size() - 1));
    EXPECT_FALSE(readCredentials("short.dat", user, password));
    EXPECT_FALSE(readCredentials("missing.dat", user, password));
    std::string huge = sealed;
    huge[0] = (char)200;  // a length past the 128-byte payload
    writeFile("huge.dat", huge);
    EXPECT_FALSE(readCredentials("huge.dat", user, password));
}

TEST(Credentials, EachWriteIsSealedAnewAndLongTextsAreCut)
{
    // Writing the same texts twice gives different files, yet each reads back to those texts.
    ASSERT_TRUE(writeCredentials("a.dat", "ana", "pw"));
    ASSERT_TRUE(writeCredentials("b.dat", "ana", "pw"));
    EXPECT_NE(readFile("a.dat"), readFile("b.dat"));
    char user[32], password[32];
    ASSERT_TRUE(readCredentials("b.dat", user, password));
    EXPECT_STREQ(user, "ana");

    std::string forty(40, 'n');
    // 40-character texts come back cut to 31 characters, which fit in a 32-byte buffer with the
    // terminator.
    ASSERT_TRUE(writeCredentials("long.dat", forty.c_str(), forty.c_str()));
    ASSERT_TRUE(readCredentials("long.dat", user, password));
    EXPECT_EQ(std::string(user), forty.substr(0, 31));
    EXPECT_EQ(std::string(password), forty.substr(0, 31));
}

// ---- The screen

class LoginScreen : public OnlineTest {
protected:
    // Each test starts with the screen's layout copied into media, a small English language file
    // holding the captions the tests check, no stored credentials, and a fresh state manager with
    // transitions off, so that every switch takes effect at once.
    void SetUp() override
    {
        OnlineTest::SetUp();
        mkdir("media", 0755);
        writeFile("media/LoginGui.xml", readFile(sourcePath("assets/gui/LoginGui.xml")));
        writeFile("lang-en.txt", "[Language]\n_G_CANCEL=Cancel\n_G_SKIP=Skip\nOB_PLEASE_WAIT=Please wait...\n"
                                 "AUTH_FAIL1=Login failed.\nAUTH_FAIL2=Check.\nCONNECTION_FAIL1=No server.\n"
                                 "CONNECTION_FAIL2=Try later.\n_G_OK=OK\nLOGIN_EMPTY1=Name or password missing.\n"
                                 "NET_TIMEOUT1=Too slow.\nNET_SERVER_ERROR1=Server problem.\n");
        resetLanguages();
        loadLanguage("lang-en.txt", 0);
        setLanguage(0);
        remove(kCredentialsPath);
        shutdownStateManager();
        initStateManager();
        setTransitionsEnabled(false);
        for (GameState *s : std::initializer_list<GameState *>{&screen, &requester, &browser, &menu, &editor})
            registerState(s);
        loadAllStates();
        refreshAllTexts();
        ASSERT_NE(screen.btnOk, nullptr) << "media/LoginGui.xml did not load";
    }
    void TearDown() override
    {
        OnlineTest::TearDown();
        resetLanguages();
    }
    // Gives -1 for a state that is not registered.
    int indexOf(GameState *state)
    {
        for (int i = 0; i < stateCount(); ++i)
            if (stateAt(i) == state) return i;
        return -1;
    }
    // What a screen that needs a login does before switching here.
    void sendTargets(GameState *next, GameState *cancel, bool skip)
    {
        // The targets travel as registered state indices and are delivered before the switch, so
        // the screen knows them when it is entered. skip set to 1 gives the back button the "Skip"
        // caption.
        postEvent(kStateLogin, kEventLoginNext, indexOf(next));
        postEvent(kStateLogin, kEventLoginCancel, indexOf(cancel));
        postEvent(kStateLogin, kEventLoginSkip, skip ? 1 : 0);
        deliverEvents();
        switchTo(&screen, kSlideFromAbove);
    }
    void frame()
    {
        deliverEvents();
        // One frame delivers pending events first, then steps the screen at 800 by 480.
        screen.stepState(800, 480);
    }
    void type(const char *user, const char *password)
    {
        screen.userName->setText(user);
        screen.password->setText(password);
    }
    void press(GenericElement *element)
    {
        // Activating an element is simulated by handing its event straight to the screen, without
        // any input handling.
        GuiEvent event = {element, element->id, kGuiActivated, 0, false};
        screen.onGuiEvent(event);
    }
    // Runs frames until the login request has answered.
    void waitForAnswer()
    {
        // Blocks until the login request's worker thread is done; the frames then let the screen
        // take up its answer and switch.
        joinNetWorker();
        for (int i = 0; i < 3; ++i) frame();
    }

    LoginState screen;
    RecorderState menu{kStateMainMenu};
    RecorderState editor{kStateEditor};
};

TEST_F(LoginScreen, AcceptedLoginContinuesToTheNextStateAndRemembersTheEntries)
{
    sendTargets(&browser, &menu, false);
    EXPECT_STREQ(screen.btnBack->caption(), "Cancel");
    EXPECT_STREQ(screen.userName->getText(), "") << "no creds.dat yet";

    // With an empty box, the screen refuses locally with a message and sends no request; the
    // message's first button closes it.
    press(screen.btnOk);
    EXPECT_FALSE(screen.waiting()) << "empty boxes: no login";
    EXPECT_STREQ(screen.message().title->caption(), "Name or password missing.");
    press(screen.message().first);
    type("ana", "");
    press(screen.btnOk);
    EXPECT_FALSE(screen.waiting());
    EXPECT_STREQ(screen.message().title->caption(), "Name or password missing.");
    press(screen.message().first);
    EXPECT_FALSE(screen.messageOpen());

    type("ana", "secret");
    press(screen.btnOk);
    EXPECT_TRUE(screen.waiting());
    EXPECT_TRUE(screen.messageOpen());
    EXPECT_STREQ(screen.message().title->caption(), "Please wait...");
    EXPECT_STREQ(screen.message().first->caption(), "Cancel") << "the wait can be cancelled";
    float before = screen.spinnerAngle();
    frame();
    EXPECT_NE(screen.spinnerAngle(), before) << "the spinner turns every frame";

    waitForAnswer();
    EXPECT_EQ(currentState(), &browser);
    EXPECT_TRUE(isLoggedIn());
    EXPECT_STREQ(userName(), "ana") << "the game-wide user follows the login";
    // The game-wide user id matches the id of the session that logged in.
    EXPECT_EQ(userId(), getUserId());

    // Next visit: the stored entries come back.
    switchTo(&screen, kSlideNone);
    EXPECT_STREQ(screen.userName->getText(), "ana");
    EXPECT_STREQ(screen.password->getText(), "secret");
}

TEST_F(LoginScreen, RefusedLoginShowsTheMessageAndTheFormComesBack)
{
    // The account exists with "secret", so "wrong" is refused by the server and not rejected for
    // being empty.
    ASSERT_TRUE(logIn("ana", "secret"));
    ASSERT_TRUE(writeCredentials(kCredentialsPath, "ana", "secret"));  // remembered from an earlier visit
    sendTargets(&browser, &menu, false);
    type("ana", "wrong");
    press(screen.btnOk);
    waitForAnswer();
    EXPECT_EQ(currentState(), &screen);
    EXPECT_FALSE(screen.waiting());
    EXPECT_STREQ(screen.message().title->caption(), "Login failed.");
    // A refusal offers a single OK button; the spare button stays hidden.
    EXPECT_TRUE(screen.message().first->visible);
    EXPECT_FALSE(screen.message().spare->visible);

    EXPECT_STREQ(screen.message().first->caption(), "OK");
    // The remembered entries are still the ones that worked.
    char user[kCredentialTextMax + 1], secret[kCredentialTextMax + 1];
    ASSERT_TRUE(readCredentials(kCredentialsPath, user, secret));
    EXPECT_STREQ(secret, "secret");

    press(screen.message().first);
    EXPECT_FALSE(screen.messageOpen());
    type("ana", "secret");
    press(screen.btnOk);
    waitForAnswer();
    EXPECT_EQ(currentState(), &browser) << "corrected entries go through";
}

TEST_F(LoginScreen, CancelledWaitIgnoresTheLateAnswer)
{
    sendTargets(&browser, &menu, false);
    type("ana", "secret");
    press(screen.btnOk);
    ASSERT_TRUE(screen.waiting());
    // Pressing Cancel while waiting closes the message at once; the answer that arrives later must
    // neither switch state nor reopen a message.
    press(screen.message().first);  // Cancel
    EXPECT_FALSE(screen.waiting());
    EXPECT_FALSE(screen.messageOpen());
    waitForAnswer();
    EXPECT_EQ(currentState(), &screen) << "the player stays where the wait was cancelled";
    EXPECT_FALSE(screen.messageOpen());
}

TEST_F(LoginScreen, UnreachableServerShowsTheConnectionMessage)
{
    // An address where no server is expected to answer, so the request fails to connect.
    setServerAddress("http://127.0.0.1:1");
    sendTargets(&browser, &menu, false);
    type("ana", "secret");
    press(screen.btnOk);
    waitForAnswer();
    EXPECT_EQ(currentState(), &screen);
    EXPECT_STREQ(screen.message().title->caption(), "No server.");
    EXPECT_TRUE(screen.message().first->visible);
}

TEST_F(LoginScreen, BackGoesToTheCancelStateWithTheCaptionAsked)
{
    // With skip requested, the back button reads "Skip" and still leads to the cancel state.
    sendTargets(&editor, &editor, true);
    EXPECT_STREQ(screen.btnBack->caption(), "Skip");
    press(screen.btnBack);
    EXPECT_EQ(currentState(), &editor);

    sendTargets(&browser, &menu, false);
    EXPECT_STREQ(screen.btnBack->caption(), "Cancel");
    press(screen.btnBack);
    EXPECT_EQ(currentState(), &menu);
}

TEST_F(LoginScreen, UnreadableCredentialsLeaveTheBoxesEmpty)
{
    ASSERT_TRUE(writeCredentials(kCredentialsPath, "ana", "secret"));
    std::string sealed = readFile(kCredentialsPath);
    // Flipping the last byte makes the file unreadable, so the screen opens with both boxes empty
    // rather than showing partly trusted entries.
    sealed[sealed.size() - 1] ^= 1;
    writeFile(kCredentialsPath, sealed);
    sendTargets(&browser, &menu, false);
    EXPECT_STREQ(screen.userName->getText(), "");
    EXPECT_STREQ(screen.password->getText(), "");
}

}  // namespace
