// LoginState ("login-state"): asks for the user name and password, keeps
// them sealed in "creds.dat" between runs, starts the network manager's
// login and, when the server accepts it, goes on to the screen that asked.
//
// A screen that needs a login first posts three events and switches here:
//   5  the state to continue to (event word 7: its registration index)
//   6  the state to return to when the player backs out (index)
//   7  the back button's caption: 1 "_G_SKIP", else "_G_CANCEL"
#pragma once

#include "StateNames.h"
#include "app/GameState.h"
#include "gui/MessageBox.h"

class GButton;
class GInputBox;
class GPanel;
class NamedTable;
struct Texture;

class LoginState : public GameState {
public:
    LoginState();
    ~LoginState() override;

    const char *name() const override { return kStateLogin; }               // 0
    void requestResources() override;                                       // 1
    void enter() override;                                                  // 2
    void update() override;                                                 // 5
    void create() override;                                                 // 6
    void draw() override;                                                   // 7
    void readSettings() override;                                           // 8
    void onGuiEvent(const GuiEvent &event) override;                        // 9
    void onEvent(const GSEvent &event, bool isCurrent, int flag) override;  // 12
    void onKeyDown(int key) override;                                       // 13

    // The OK button: starts a login when both boxes hold text.
    void submit();
    // Closes the message panel and shows the form again.
    void closeMessage();

    GameState *nextState() const { return next_; }
    GameState *cancelState() const { return cancel_; }
    const char *backTag() const { return backTag_; }
    bool waiting() const { return waiting_; }
    float spinnerAngle() const { return spinnerAngle_; }
    const DialogParts &message() const { return message_; }
    bool messageOpen() const { return overlayActive() && overlay() == (GenericElement *)message_.panel; }

    GButton *btnOk = nullptr;
    GButton *btnBack = nullptr;
    GInputBox *userName = nullptr;  // "user_name"
    GInputBox *password = nullptr;  // "password"
    GPanel *pnlLogin = nullptr;
    GPanel *pnlBezze = nullptr;

private:
    void showMessage(const char *line1, const char *line2, bool busy);
    void showForm(bool shown);
    void loginFailed(const char *tag1, const char *tag2);
    void setBackCaption(const char *tag);
    void leaveTo(GameState *state);  // null: the main menu

    NamedTable *names_ = nullptr;
    GameState *next_ = nullptr;          // where a successful login continues
    GameState *cancel_ = nullptr;        // where the back button goes
    const char *backTag_ = "_G_CANCEL";  // caption tag of the back button
    bool background_ = true;             // `vid` / `background`
    bool waiting_ = false;               // a login request is outstanding
    float spinnerAngle_ = 0;             // degrees, 0..360
    float sway_[2] = {0, 0};             // the two drifting decorations
    AnimSlot *swaySlot_ = nullptr;
    DialogParts message_ = {};  // two text lines, OK and the spinner (spare)
    Texture *back_ = nullptr;   // "media/pvr/back32-512.pvr"
    Texture *flare_ = nullptr;  // "media/pvr/sun-flare.pvr", the spinner
};
