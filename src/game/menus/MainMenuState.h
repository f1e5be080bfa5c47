// MainMenuState ("main-menu"): the hub the splash screen leads to. Five main
// buttons and a play sub-menu; each way of choosing a level selects a slot
// collection, sets the game mode and writes the slot browser's parameters
// (section "slot-browser") before switching to it. Online actions go
// through the login screen when the player is not logged in.
//
// Screens are named in the parameter store by their registered names
// ("play-state"), never by their addresses.
#pragma once

#include <string>

#include "StateNames.h"
#include "app/GameState.h"
#include "gui/MessageBox.h"

class GButton;
struct Texture;

// What the login screen is told before it is shown (section "login-state"
// of the parameters, keys "okState", "cancelState" and "cancelTag"; events
// 5, 6 and 7 are posted to it as well, carrying the registration index of
// the ok and cancel screens, and 1 for a skip button or 0 for cancel).
void sendLoginTargets(const char *okState, const char *cancelState, const char *cancelTag);

// Installs what "reset the editor" means before the own-levels list opens
// (the editor screen provides it; null: nothing is reset).
void setEditorReset(void (*reset)());

class MainMenuState : public GameState {
public:
    MainMenuState();
    ~MainMenuState() override;

    const char *name() const override { return kStateMainMenu; }  // 0
    void requestResources() override;                             // 1
    void enter() override;                                        // 2
    void update() override;                                       // 5
    void create() override;                                       // 6
    void draw() override;                                         // 7
    void readSettings() override;                                 // 8
    void onGuiEvent(const GuiEvent &event) override;              // 9

    // The actions of the buttons.
    void showPlayMenu(bool show);  // PLAY (true) and BACK (false)
    void chooseCampaign();         // STANDARD
    void chooseDownloaded();       // DOWNLOADED
    void browseOnline();           // BROWSE_ONLINE
    void chooseOwnLevels();        // EDIT
    void openOptions();            // OPTIONS
    void openAbout();              // ABOUT
    void askExit();                // EXIT
    void closeDialog(const DialogParts &dialog);

    bool backgroundOn() const { return background_; }
    float swirlAngle() const { return swirl_; }
    bool playMenuShown() const { return playMenu_; }

    // Main buttons and the play sub-menu.
    GButton *btnPlay = nullptr;
    GButton *btnEdit = nullptr;
    GButton *btnOptions = nullptr;
    GButton *btnAbout = nullptr;
    GButton *btnExit = nullptr;
    GButton *btnStandard = nullptr;
    GButton *btnDownloaded = nullptr;
    GButton *btnBrowse = nullptr;
    GButton *btnBack = nullptr;
    DialogParts exitDialog = {};  // EXIT_SURE_1 / EXIT_SURE_2, Yes quits
    DialogParts notice = {};      // COMING_SOON

private:
    // The slot browser's parameters shared by every way of choosing a level.
    void prepareBrowser(int allowEmpty, int current, const char *okState);
    void openDialog(const DialogParts &dialog);
    GButton *makeButton(const char *caption, const char *tag, int row);

    Texture *back_ = nullptr;      // "media/pvr/back32-512.pvr"
    Texture *flare_ = nullptr;     // "media/pvr/sun-flare.pvr"
    Texture *logo1_ = nullptr;     // "media/pvr/logo-1-256.pvr"
    Texture *logo2_ = nullptr;     // "media/pvr/logo-2-256.pvr"
    Texture *swirlTex_ = nullptr;  // "media/pvr/swirl-128.pvr"
    bool background_ = true;       // `vid` / `background`
    bool playMenu_ = false;        // the play sub-menu is shown
    float swirl_ = 0;              // degrees, +0.5 per logic step
    float sway_[3] = {0, 0, 0};    // oscillation of logo 1, logo 2, flare (-1..1)
    AnimSlot *swaySlots_[3] = {};  // one ping-pong slot each, distinct speeds
    std::string line1_;            // footer lines, bound to MM_LINE1 / MM_LINE2
    std::string line2_;
};
