/*
 * Runs the login screen. create builds the form and a message panel with a rotating spinner, enter
 * refills the boxes from the saved credentials file, and submit hands the name and password to the
 * network manager and starts a login. The answer arrives later through onEvent. waiting_ is set
 * while a request is outstanding and cleared by any answer, failure or cancel, so answers that
 * come after a cancel are dropped. Other screens choose where a login continues or backs out to
 * through setup events that onEvent also handles.
 */
#include "online/LoginState.h"

#include "GameEvents.h"
#include "StateNames.h"
#include "app/StateManager.h"
#include "gui/GButton.h"
#include "gui/GImage.h"
#include "gui/GInputBox.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "gui/GuiLoader.h"
#include "level/GameData.h"
#include "online/Credentials.h"
#include "online/NetInterface.h"
#include "online/NetMan.h"
#include "render/Renderer.h"
#include "render/ResourceQueue.h"
#include "util/Language.h"
#include "util/Log.h"
#include "util/NamedTable.h"
#include "util/Settings.h"
#include "util/UserFolders.h"

namespace {

const Colour kBackdrop = {0.05f, 0.08f, 0.14f};
const Colour kWhite = {1.0f, 1.0f, 1.0f};
const float kSpinnerSize = 70;
const float kSpinnerStep = 20;    // degrees per frame
const float kSwaySpeed = 0.004f;  // the decorations drift slowly
const int kKeyLeave = 120;        // 'x'

// Null when the table was not loaded, the name is absent or the element is not a T, so every
// widget pointer below may be null and is checked before use.
template <class T> T *find(NamedTable *names, const char *name)
{
    return names ? dynamic_cast<T *>(guiElement(names, name)) : nullptr;
}

void slide(GenericElement *element, bool shown)
{
    if (element) shown ? element->show() : element->hide();
}

}  // namespace

LoginState::LoginState() {}

LoginState::~LoginState()
{
    // The overlay is cleared before the panel is deleted, so it is not left pointing at freed
    // memory.
    setOverlay(nullptr);
    delete message_.panel;
    delete names_;
}

void LoginState::requestResources()
{
    queueTexture("media/pvr/back32-512.pvr", &back_);
    queueTexture("media/pvr/sun-flare.pvr", &flare_);
}

// The backdrop is drawn unless vid/background is set to 0; the default is 1.
void LoginState::readSettings() { background_ = getInt(settings(), "vid", "background", 1) != 0; }

void LoginState::create()
{
    names_ = loadGui("media/LoginGui.xml", guiRoot(), this);
    btnOk = find<GButton>(names_, "btnOk");
    btnBack = find<GButton>(names_, "btnBack");
    addBackButton(btnBack);
    userName = find<GInputBox>(names_, "user_name");
    password = find<GInputBox>(names_, "password");
    pnlLogin = find<GPanel>(names_, "pnlLogin");
    pnlBezze = find<GPanel>(names_, "pnlBezze");
    // Enter in the name box moves to the password box, and Enter there presses OK.
    if (userName && password) userName->setEnterTarget(password);
    if (password && btnOk) password->setEnterTarget(btnOk);

    message_ = createMessageBox("", "", this);
    GImage *spinner = new GImage(this);
    // Takes flare_ as it stands now, so the texture queued by requestResources must be in place
    // before create runs.
    spinner->icon = flare_;
    spinner->setSize(kSpinnerSize, kSpinnerSize);
    // On the empty text line, above the Cancel button.
    spinner->setPosition((message_.panel->width - kSpinnerSize) / 2, message_.text->y);
    message_.panel->addChild(spinner);
    // spare is the handle that update rotates and that showMessage shows or hides.
    message_.spare = spinner;
    message_.panel->jumpToHidden();
    // The slot drives sway_, and enter starts it.
    swaySlot_ = allocSlot(animPool());
    setKeyScope(guiRoot());
}

void LoginState::enter()
{
    // Both values restart from 0 and ping-pong towards 1 at kSwaySpeed.
    sway_[0] = sway_[1] = 0;
    float *targets[2] = {&sway_[0], &sway_[1]};
    const float to[2] = {1.0f, 1.0f};
    startSlot(swaySlot_, 2, targets, to, kSwaySpeed, kAnimPingPong, true);

    char user[kCredentialTextMax + 1], secret[kCredentialTextMax + 1];
    // When the file cannot be read, the boxes keep whatever text they already held.
    if (readCredentials(configFile(kCredentialsPath).c_str(), user, secret)) {
        if (userName) userName->setText(user);
        if (password) password->setText(secret);
    } else {
        logInfo("Nece citaa...");
    }
    waiting_ = false;
    // Restores the caption last set, which a kEventLoginSkip may have changed.
    setBackCaption(backTag_);
    showForm(true);
    message_.panel->jumpToHidden();
    setOverlayActive(false);
}

void LoginState::update()
{
    spinnerAngle_ += kSpinnerStep;
    // Keeps the angle in 0..360: 340 steps to 360, which stays, and the next step gives 380, which
    // wraps to 20.
    if (spinnerAngle_ > 360) spinnerAngle_ -= 360;
    if (message_.spare) message_.spare->angle = spinnerAngle_;
}

void LoginState::draw()
{
    setBlendMode(Opaque);
    // Fills the whole 800 by 480 screen opaquely before the backdrop is blended over it.
    drawQuad(nullptr, 0, 0, 800, 480, &kBackdrop, 1.0f);
    setBlendMode(Alpha);
    if (background_ && back_) {
        // The backdrop drifts a little, in two directions at two paces.
        float dx = 16 * (sway_[0] - 0.5f), dy = 10 * (sway_[1] - 0.5f);
        // The 840 by 520 quad at -20 overhangs each screen edge by 20. With sway between 0 and 1,
        // dx stays within -8..8 and dy within -5..5, so no edge of it shows.
        drawQuad(back_, -20 + dx, -20 + dy, 840, 520, &kWhite, 1.0f);
    }
}

void LoginState::showForm(bool shown)
{
    slide(pnlLogin, shown);
    slide(pnlBezze, shown);
}

void LoginState::showMessage(const char *line1, const char *line2, bool busy)
{
    message_.title->setText(line1);
    message_.text->setText(line2);
    // The spinner is shown only while waiting.
    if (message_.spare) message_.spare->visible = busy;
    // While busy the button cancels the wait.
    const char *buttonTag = busy ? "_G_CANCEL" : "_G_OK";
    message_.first->setText(lookupTag(buttonTag));
    bindText(buttonTag, &message_.first->text);
    // From here until closeMessage, messageOpen reports true.
    setOverlay(message_.panel);
    setOverlayActive(true);
    message_.panel->show();
}

void LoginState::closeMessage()
{
    setOverlayActive(false);
    message_.panel->hide();
    showForm(true);
}

void LoginState::submit()
{
    // Without both boxes there is nothing to send, and no message is shown.
    if (!userName || !password) return;
    // If either box is empty, the form is hidden and an OK message explains why; no request is
    // made.
    if (!*userName->getText() || !*password->getText()) {
        showForm(false);
        loginFailed("LOGIN_EMPTY1", "LOGIN_EMPTY2");
        return;
    }
    // The remembered name and password change only when the login succeeds.
    setCredentials(userName->getText(), password->getText());
    // do_login reads the name and password that setCredentials just stored. A non-zero result
    // means a request was already running or the worker could not start, so no answer will come
    // and waiting_ stays false.
    if (do_login() != 0) {
        loginFailed("CONNECTION_FAIL1", "CONNECTION_FAIL2");
        showForm(false);
        return;
    }
    // From here an answer event is accepted until a cancel or the answer itself clears this.
    waiting_ = true;
    showForm(false);
    showMessage(lookupTag("OB_PLEASE_WAIT"), "", true);
}

void LoginState::loginFailed(const char *tag1, const char *tag2)
{
    // Clearing the flag makes any later answer to the same request ignored.
    waiting_ = false;
    showMessage(lookupTag(tag1), lookupTag(tag2), false);
}

void LoginState::setBackCaption(const char *tag)
{
    // Kept so that enter can put the caption back when the screen is entered again.
    backTag_ = tag;
    if (!btnBack) return;
    btnBack->langTag = tag;
    btnBack->setText(lookupTag(tag));
}

void LoginState::leaveTo(GameState *state)
{
    // A null target, as when no event set one, goes to the main menu.
    if (state)
        switchTo(state, kSlideFromBelow);
    else
        switchTo(kStateMainMenu, kSlideFromBelow);
}

void LoginState::onGuiEvent(const GuiEvent &event)
{
    if (event.sender == btnOk)
        submit();
    else if (event.sender == btnBack)
        leaveTo(cancel_);
    else if (event.sender == message_.first) {
        waiting_ = false;  // a wait cancelled: its answer is ignored
        closeMessage();
    }
}

void LoginState::onEvent(const GSEvent &event, bool isCurrent, int flag)
{
    (void)isCurrent;
    (void)flag;
    logInfo("Got GSEvent, of id %d.", event.id);
    // The login answers are ids 0 to 3 and 11. Because kNetLoginUnreadable equals
    // kNetTransferFailed, a failed transfer counts as an answer too. kNetLoginStarted and the
    // setup events pass even while nothing is awaited.
    const bool answer =
        (event.id >= kNetLoginAccepted && event.id <= kNetLoginCoolingDown) || event.id == kNetLoginUnreadable;
    if (answer && !waiting_) {
        logInfo("Login answer after the wait was cancelled: ignored");
        return;
    }
    switch (event.id) {
    case kNetLoginStarted:
        logInfo("LOGIN_INPROGRESS");
        break;
    case kNetLoginAccepted: {
        logInfo("LOGIN_SUCCESSFUL");
        waiting_ = false;
        const std::string credentials = configFile(kCredentialsPath);
        // The credentials file is written only on acceptance. A write failure is only logged, and
        // the login still goes on.
        if (userName && password && !writeCredentials(credentials.c_str(), userName->getText(), password->getText()))
            logError("Cannot write %s", credentials.c_str());
        setUserName(getUserName());
        setUserId(getUserId());
        setOverlayActive(false);
        // Continues to the state set by kEventLoginNext, or to the main menu if none was set.
        leaveTo(next_);
        break;
    }
    case kNetLoginRefused:
    // Refused, locked and cooling-down answers all show the same message.
    case kNetLoginLocked:
    case kNetLoginCoolingDown:
        logInfo("LOGIN_FAILED...");
        loginFailed("AUTH_FAIL1", "AUTH_FAIL2");
        break;
    case kEventLoginNext:
        // The state found at index arg7 becomes the target of a successful login.
        next_ = stateAt(event.arg7);
        break;
    case kEventLoginCancel:
        cancel_ = stateAt(event.arg7);
        break;
    case kEventLoginSkip:
        // A non-zero arg7 captions the back button Skip and zero captions it Cancel; the tag is
        // also saved for enter.
        setBackCaption(event.arg7 ? "_G_SKIP" : "_G_CANCEL");
        break;
    case kNetLoginUnreadable: {
        logInfo("NETMAN_ACTIONFAILED");
        const char *title, *text;
        // The title and text tags are chosen by why the last request failed.
        netFailureTags(netLastFailure(), &title, &text);
        loginFailed(title, text);
    } break;
    default:
        break;
    }
}

void LoginState::onKeyDown(int key)
{
    // Key 120 leaves for the main menu regardless of cancel_, sliding from the right rather than
    // from below.
    if (key == kKeyLeave) switchTo(kStateMainMenu, kSlideFromRight);
}
