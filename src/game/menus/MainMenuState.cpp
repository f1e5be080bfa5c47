/*
 * Runs the main menu: a main button set and a play sub-menu sharing one right-hand column and
 * sliding past each other, plus an exit question and a notice shown as overlays outside the GUI
 * tree. Level choices set the game mode, open a slot collection and fill the slot browser's
 * parameters before switching. Online choices first hand the login screen its targets through
 * sendLoginTargets. create() builds everything once, enter() restarts the logo sway, update()
 * turns the swirl, and draw() paints the backdrop, logos, flare and footer.
 */
#include "menus/MainMenuState.h"

#include "GameEvents.h"
#include "StateNames.h"
#include "app/HoverRefresh.h"
#include "app/StateManager.h"
#include "gui/GButton.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "gui/GuiSkin.h"
#include "level/GameData.h"
#include "level/SlotBrowserState.h"
#include "online/NetInterface.h"
#include "platform/Input.h"
#include "platform/SoundManager.h"
#include "render/Font.h"
#include "render/Renderer.h"
#include "render/ResourceQueue.h"
#include "render/Texture.h"
#include "util/Language.h"
#include "util/Settings.h"

namespace {

const Colour kBackdrop = {0.05f, 0.12f, 0.05f};
const Colour kWhite = {1, 1, 1};

// Button column at the right; both menus slide out to the right.
const float kButtonX = 560;
const float kButtonY = 70;
const float kButtonW = 210;
const float kButtonH = 58;
const float kButtonGap = 70;
// Hidden buttons sit this far right of their place: 560 + 300 = 860, beyond the 800-wide screen.
const float kSlideAway = 300;

// Logos and the flare between them.
const float kLogo1X = 40, kLogo1Y = 100, kLogo1W = 205.5f, kLogo1H = 151;
const float kLogo2X = 236, kLogo2Y = 96, kLogo2H = 162.5f;  // right of logo 1: the name reads on
// Each sway value runs -1..1, so logo 1 moves up to 6 units sideways, logo 2 up to 5 units
// vertically and the flare up to 10 units sideways.
const float kSwayAmplitude[3] = {6, 5, 10};                 // logo 1, logo 2, flare (units)
const float kSwaySpeed[3] = {0.006f, 0.0085f, 0.0045f};

// Stays null until setEditorReset installs a hook; chooseOwnLevels then skips the call.
void (*gEditorReset)() = nullptr;

}  // namespace

void setEditorReset(void (*reset)()) { gEditorReset = reset; }

void sendLoginTargets(const char *okState, const char *cancelState, const char *cancelTag)
{
    setText(params(), kStateLogin, "okState", okState);
    setText(params(), kStateLogin, "cancelState", cancelState);
    setText(params(), kStateLogin, "cancelTag", cancelTag);
    // These are the registration indices of the two screens, found by comparing each registered
    // state with the one looked up by name; -1 remains when none matches. Equal names, as from
    // chooseDownloaded, give equal indices.
    int okIndex = -1, cancelIndex = -1;
    for (int i = 0; i < stateCount(); i++) {
        if (stateAt(i) == findState(okState)) okIndex = i;
        if (stateAt(i) == findState(cancelState)) cancelIndex = i;
    }
    // Only the exact tag _G_SKIP counts as a skip; a null tag or any other text posts 0.
    const bool skip = cancelTag && std::string(cancelTag) == "_G_SKIP";
    postEvent(kStateLogin, kEventLoginNext, okIndex);
    postEvent(kStateLogin, kEventLoginCancel, cancelIndex);
    postEvent(kStateLogin, kEventLoginSkip, skip ? 1 : 0);
}

MainMenuState::MainMenuState() {}

MainMenuState::~MainMenuState()
{
    // The dialogs live outside the GUI tree (they are shown as the overlay).
    setOverlay(nullptr);
    // The overlay is cleared before the panels are deleted so it is not left pointing at one.
    delete exitDialog.panel;
    delete notice.panel;
}

void MainMenuState::requestResources()
{
    queueTexture("media/pvr/back32-512.pvr", &back_);
    queueTexture("media/pvr/sun-flare.pvr", &flare_);
    queueTexture("media/pvr/logo-1-256.pvr", &logo1_);
    queueTexture("media/pvr/logo-2-256.pvr", &logo2_);
    queueTexture("media/pvr/swirl-128.pvr", &swirlTex_);
}

GButton *MainMenuState::makeButton(const char *caption, const char *tag, int row)
{
    GButton *b = new GButton(this);
    b->setText(caption);
    b->langTag = tag;
    bindText(tag, &b->text);
    b->setSize(kButtonW, kButtonH);
    b->textSize = 30;
    // Rows are 70 apart from y = 70, so row 4 lands at 350. The sub-menu reuses rows 0, 1, 2 and
    // 4, which works because only one set is shown at a time.
    b->setPosition(kButtonX, kButtonY + row * kButtonGap);
    b->setHideOffset(kSlideAway, 0);
    guiRoot()->addChild(b);
    return b;
}

void MainMenuState::create()
{
    btnPlay = makeButton("Igraj", "PLAY", 0);
    btnEdit = makeButton("Edituj", "EDIT", 1);
    btnOptions = makeButton("Opcije", "OPTIONS", 2);
    btnAbout = makeButton("O igri", "ABOUT", 3);
    btnExit = makeButton("Izlaz", "EXIT", 4);
    btnStandard = makeButton("Standardni", "STANDARD", 0);
    btnDownloaded = makeButton("Skinuti", "DOWNLOADED", 1);
    btnBrowse = makeButton("Na mrezi", "BROWSE_ONLINE", 2);
    btnBack = makeButton("Nazad", "BACK", 4);
    addBackButton(btnBack);  // the play sub-menu first, then the exit question
    addBackButton(btnExit);
    // The sub-menu starts off-screen without sliding, so the player first sees only the main set.
    for (GButton *b : {btnStandard, btnDownloaded, btnBrowse, btnBack}) b->jumpToHidden();

    // Both dialogs are made with empty strings, take their text from the bound tags, and start
    // hidden until openDialog shows one.
    exitDialog = createQuestionBox("", "", this, true);
    bindText("EXIT_SURE_1", &exitDialog.title->text);
    bindText("EXIT_SURE_2", &exitDialog.text->text);
    exitDialog.panel->jumpToHidden();
    notice = createMessageBox("", "", this);
    bindText("COMING_SOON", &notice.text->text);
    notice.panel->jumpToHidden();

    bindText("MM_LINE1", &line1_);
    bindText("MM_LINE2", &line2_);
    for (int i = 0; i < 3; i++) swaySlots_[i] = allocSlot(animPool());
    setKeyScope(guiRoot());
}

void MainMenuState::readSettings() { background_ = getInt(settings(), "vid", "background", 1) > 0; }

void MainMenuState::enter()
{
    for (int i = 0; i < 3; i++) {
        // Each value restarts at -1 and ping-pongs towards 1 at its own speed, so the three items
        // drift out of step.
        sway_[i] = -1;
        float *target[1] = {&sway_[i]};
        const float to[1] = {1};
        startSlot(swaySlots_[i], 1, target, to, kSwaySpeed[i], kAnimPingPong, true);
    }
    playMenuMusic();
}

void MainMenuState::update()
{
    refreshHover(this);
    swirl_ += 0.5f;
    // At 0.5 degrees per step a full turn takes 720 logic steps; subtracting 360 keeps the angle
    // below 360.
    if (swirl_ >= 360) swirl_ -= 360;
}

void MainMenuState::showPlayMenu(bool show)
{
    playMenu_ = show;
    for (GButton *b : {btnPlay, btnEdit, btnOptions, btnAbout, btnExit}) show ? b->hide() : b->show();
    for (GButton *b : {btnStandard, btnDownloaded, btnBrowse, btnBack}) show ? b->show() : b->hide();
    playSwooshSound();
}

void MainMenuState::prepareBrowser(int allowEmpty, int current, const char *okState)
{
    // No title row: it would be left over from an editor save otherwise.
    requestSlotBrowser({allowEmpty, kSlideFromRight, current, name(), okState, kSlideFromLeft, 0});
    setChooseModeFlag(true);
    setPlayTestFlag(false);
}

void MainMenuState::chooseCampaign()
{
    setGameMode(kModeCampaign);
    // The campaign browser starts at the current campaign progress and does not accept empty
    // slots.
    openSlotList(campaignSlots(), kCampaignSlots, "campaign", lookupTag("PLAY!"));
    prepareBrowser(0, campaignProgress(), kStatePlay);
    switchTo(kStateSlotBrowser, kSlideFromRight);
}

void MainMenuState::chooseDownloaded()
{
    setGameMode(kModeDownloaded);
    openSlotList(netSlots(), kNetSlots, "net", lookupTag("PLAY!"));
    prepareBrowser(0, -1, kStatePlay);
    // With networking disallowed, or when already logged in, the list opens directly. Only a
    // logged-out player with networking allowed sees the login screen.
    if (!netConnectionAllowed() || netLoggedIn()) {
        switchTo(kStateSlotBrowser, kSlideFromRight);
        return;
    }
    // Logging in is offered, and skipping it still reaches the slots.
    sendLoginTargets(kStateSlotBrowser, kStateSlotBrowser, "_G_SKIP");
    switchTo(kStateLogin, kSlideFromAbove);
}

void MainMenuState::browseOnline()
{
    setGameMode(kModeOnline);
    // With networking disallowed, this choice only changes the game mode and stays on the menu.
    if (!netConnectionAllowed()) return;
    if (netLoggedIn()) {
        switchTo(kStateOnlineBrowser, kSlideFromRight);
        return;
    }
    // Cancelling the login comes back here, since nothing can be browsed without it.
    sendLoginTargets(kStateOnlineBrowser, name(), "_G_CANCEL");
    switchTo(kStateLogin, kSlideFromAbove);
}

void MainMenuState::chooseOwnLevels()
{
    setGameMode(kModeEditing);
    openSlotList(userSlots(), kUserSlots, "user", lookupTag("CHOOSE"));
    // The installed hook, if any, runs before the browser opens; allowEmpty 1 also lets empty
    // slots be chosen.
    if (gEditorReset) gEditorReset();
    prepareBrowser(1, -1, kStateEditor);
    switchTo(kStateSlotBrowser, kSlideFromRight);
}

void MainMenuState::openOptions()
{
    // The options screen reads these when it leaves, returning to this screen and sliding in from
    // the left.
    setText(params(), kStateOptions, "nextState", name());
    setInt(params(), kStateOptions, "backDir", kSlideFromLeft);
    switchTo(kStateOptions, kSlideFromRight);
}

void MainMenuState::openAbout() { switchTo(kStateAbout, kSlideFromRight); }

void MainMenuState::openDialog(const DialogParts &dialog)
{
    // The dialog becomes the active overlay. closeDialog only deactivates and hides it, so the
    // overlay pointer stays set until another dialog or the destructor replaces it.
    setOverlay(dialog.panel);
    setOverlayActive(true);
    dialog.panel->show();
    playSwooshSound();
}

void MainMenuState::askExit() { openDialog(exitDialog); }

void MainMenuState::closeDialog(const DialogParts &dialog)
{
    setOverlayActive(false);
    dialog.panel->hide();
    playSwooshSound();
}

void MainMenuState::onGuiEvent(const GuiEvent &event)
{
    GenericElement *s = event.sender;
    // Senders are compared with each stored widget in turn; an event from any other element is
    // ignored.
    if (s == btnPlay)
        showPlayMenu(true);
    else if (s == btnBack)
        showPlayMenu(false);
    else if (s == btnStandard)
        chooseCampaign();
    else if (s == btnDownloaded)
        chooseDownloaded();
    else if (s == btnBrowse)
        browseOnline();
    else if (s == btnEdit)
        chooseOwnLevels();
    else if (s == btnOptions)
        openOptions();
    else if (s == btnAbout)
        openAbout();
    else if (s == btnExit)
        askExit();
    else if (s == exitDialog.first)
        requestQuit();
    else if (s == exitDialog.second)
        closeDialog(exitDialog);
    else if (s == notice.first)
        closeDialog(notice);
}

void MainMenuState::draw()
{
    setBlendMode(Opaque);
    // The picture backdrop needs both the setting and a loaded texture; otherwise a flat dark
    // colour fills the screen.
    if (background_ && back_)
        drawQuad(back_, 0, 0, 800, 480, &kWhite, 1);
    else
        drawQuad(nullptr, 0, 0, 800, 480, &kBackdrop, 1);
    setBlendMode(Alpha);

    const float l1x = kLogo1X + kSwayAmplitude[0] * sway_[0];
    const float l1y = kLogo1Y;
    // Logo 2 keeps its texture's aspect ratio at a fixed height: a 256 by 128 texture gives 162.5
    // × 2 = 325. With no texture or zero height, the width equals the height.
    const float l2w = logo2_ && logo2_->height ? kLogo2H * logo2_->width / logo2_->height : kLogo2H;
    const float l2x = kLogo2X;
    const float l2y = kLogo2Y + kSwayAmplitude[1] * sway_[1];
    // The flare centre is the midpoint of the two logo centres. With no sway and a square logo 2,
    // x = (142.75 + 317.25) / 2 = 230 and y = (175.5 + 177.25) / 2 = 176.375.
    const float cx = (l1x + kLogo1W / 2 + l2x + l2w / 2) / 2 + kSwayAmplitude[2] * sway_[2];
    const float cy = (l1y + kLogo1H / 2 + l2y + kLogo2H / 2) / 2;

    // The flare and the counter-rotating swirl go under the logos; with the background on, a
    // fainter second flare is drawn over them.
    if (flare_) drawCentred(flare_, cx, cy, 220, swirl_, &kWhite, 0.8f);
    if (swirlTex_) drawCentred(swirlTex_, cx, cy, 160, -swirl_, &kWhite, 0.4f);
    if (logo1_) drawQuad(logo1_, l1x, l1y, kLogo1W, kLogo1H, &kWhite, 1);
    if (logo2_) drawQuad(logo2_, l2x, l2y, l2w, kLogo2H, &kWhite, 1);
    if (background_ && flare_) drawCentred(flare_, cx, cy, 220, swirl_, &kWhite, 0.4f);

    if (Font *font = defaultFont()) {
        drawText(font, "v2.01", 20, 20, 35, 0.5f, 1, 0.5f, 1);
        drawText(font, line1_.c_str(), 20, 410, 35, 1, 1, 0.5f, 1);
        drawText(font, line2_.c_str(), 20, 440, 35, 1, 1, 0.5f, 1);
    }
}
