// The play screen's overlay widgets: the descriptor's, the ones made in code
// and the two confirmation dialogs.
#include "play/PlayOverlay.h"

#include <algorithm>

#include "gui/GButton.h"
#include "gui/GCheckBox.h"
#include "gui/GImage.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "gui/GenericElement.h"
#include "gui/GuiLoader.h"
#include "gui/GuiSkin.h"
#include "gui/MessageBox.h"
#include "play/PlayState.h"
#include "play/PlayWidgets.h"
#include "render/TextureManager.h"
#include "util/Language.h"
#include "util/NamedTable.h"

namespace {

const char *const kGuiPath = "media/GameGui.xml";
const char *const kSpinnerTexture = "media/pvr/swirl-128.pvr";
const float kScreenWidth = 800;
const float kScreenHeight = 480;
// Steering pads: round, see-through, low at the screen's sides (the left one
// above the rewind button, the right one above the jump gauge), below the
// middle band where the ball rolls.
const char *const kPadTextures[2] = {"media/pvr/steer-left-128.pvr", "media/pvr/steer-right-128.pvr"};
const float kPadSize = 88;
const float kPadMargin = 10;
const float kPadTop = 280;
// Pad alpha while held, at rest, after kPadIdleSteps unused, with the ball
// behind it; how fast it follows (per step).
const float kPadHeldAlpha = 0.95f, kPadRestAlpha = 0.6f, kPadIdleAlpha = 0.35f, kPadBallAlpha = 0.15f;
const int kPadIdleSteps = 180;
const float kPadFade = 0.15f;
const float kBallReach = 40;  // screen pixels round the ball's centre that count as near
const char *const kVoteTextures[2] = {"media/pvr/vote-up-64.pvr", "media/pvr/vote-down-64.pvr"};

// Caption bound to a language tag (rewritten on every language change).
void bindCaption(PlayState &state, std::string *caption, const char *tag)
{
    *caption = lookupTag(tag);
    state.bindText(tag, caption);
}

// A button at its shown place (x, y) that hides at (hiddenX, hiddenY); it
// starts hidden.
GButton *makeButton(PlayState &state, float x, float y, float w, float h, float hiddenX, float hiddenY)
{
    GButton *button = new GButton(&state);
    button->setSize(w, h);
    button->setPosition(x, y);
    button->setHideOffset(hiddenX - x, hiddenY - y);
    button->jumpToHidden();
    state.guiRoot()->addChild(button);
    return button;
}

void lookUpDescriptorWidgets(PlayWidgets &w)
{
    w.btnPause = guiElement(w.table, "btnPause");
    w.pauseMenu = guiElement(w.table, "pauseMenu");
    w.btnReset = guiElement(w.table, "btnReset");
    w.btnEdit = guiElement(w.table, "btnEdit");
    w.btnExit = guiElement(w.table, "btnExit");
    w.btnResume = guiElement(w.table, "btnResume");
    w.settings = guiElement(w.table, "settings");
    w.chkGravity = dynamic_cast<GCheckBox *>(guiElement(w.table, "chkGravity"));
    w.chkLighting = dynamic_cast<GCheckBox *>(guiElement(w.table, "chkLighting"));
    w.chkFlare = dynamic_cast<GCheckBox *>(guiElement(w.table, "chkFlare"));
    w.btnRevBack = guiElement(w.table, "btnRevBack");
    w.btnRevFwd = guiElement(w.table, "btnRevFwd");
    w.btnPlay = guiElement(w.table, "btnPlay");
}

void makeCodeWidgets(PlayState &state, PlayWidgets &w)
{
    // Options: left of the pause menu, vertically centred on the screen.
    w.btnOptions = makeButton(state, 20, (kScreenHeight - 80) / 2, 200, 80, -250, (kScreenHeight - 80) / 2);
    w.btnOptions->textSize = 0.75f * skinDefaultTextSize();
    bindCaption(state, &w.btnOptions->text, "OPTIONS");
    // Steering pads: only their picture, no frame, so they can fade.
    const float rightX = kScreenWidth - kPadMargin - kPadSize;
    w.btnLeft = makeButton(state, kPadMargin, kPadTop, kPadSize, kPadSize, -150, kPadTop);
    w.btnRight = makeButton(state, rightX, kPadTop, kPadSize, kPadSize, 850, kPadTop);
    for (int i = 0; i < 2; ++i) {
        GButton *pad = i == 0 ? w.btnLeft : w.btnRight;
        pad->isStatic = true;  // the colour is white or green, set every step
        pad->colour = pad->normalColour = pad->textColour = {1, 1, 1};
        pad->skin = nullptr;
        pad->icon = getTexture(kPadTextures[i]);
        pad->iconAsQuad = true;
        pad->alpha = kPadRestAlpha;
    }
    // Vote buttons: a thumb up and a thumb down; x follows the pause menu every step.
    w.btnVoteUp = makeButton(state, 450, 100, 100, 100, 450, -120);
    w.btnVoteUp->colour = w.btnVoteUp->normalColour = {0.5f, 1, 0.5f};
    w.btnVoteDown = makeButton(state, 560, 100, 100, 100, 560, -120);
    w.btnVoteDown->colour = w.btnVoteDown->normalColour = {1, 0.5f, 0.5f};
    for (int i = 0; i < 2; ++i) {
        GButton *vote = i == 0 ? w.btnVoteUp : w.btnVoteDown;
        vote->icon = getTexture(kVoteTextures[i]);
        vote->iconScale = 0.75f;
    }
    // Next level: bottom centre, slides up from below the screen.
    const float nextX = (kScreenWidth - 200) / 2;
    w.btnNext = makeButton(state, nextX, kScreenHeight - 90 - 10, 200, 90, nextX, 490);
    w.btnNext->textSize = 52.5f;
    w.btnNext->setText("Sljedeci");
}

// Busy spinner: a turning picture, modal while a vote runs.
GenericElement *makeSpinner(PlayState &state)
{
    GImage *spinner = new GImage(&state);
    spinner->setSize(100, 100);
    spinner->setPosition((kScreenWidth - 100) / 2, 100);
    spinner->icon = getTexture(kSpinnerTexture);
    spinner->interactive = false;
    spinner->setHideOffset(0, -150 - 100);
    spinner->jumpToHidden();
    return spinner;
}

// A yes/no question with both lines bound to tags; starts hidden below the
// screen. Returns its panel.
GenericElement *makeQuestion(PlayState &state, const char *tag1, const char *tag2, GenericElement **yes,
                             GenericElement **no)
{
    DialogParts parts = createQuestionBox(lookupTag(tag1), lookupTag(tag2), &state, true);
    bindCaption(state, &parts.title->text, tag1);
    bindCaption(state, &parts.text->text, tag2);
    *yes = parts.first;
    *no = parts.second;
    parts.panel->jumpToHidden();
    return parts.panel;
}

// True when the ball's centre is on screen within reach of the element.
bool ballNear(PlayState &state, const GenericElement *e)
{
    const MapCamera &camera = state.mapView.camera;
    const float x = (state.ball.x + camera.translation[0]) * camera.scale[0] + kScreenWidth / 2;
    const float y = (state.ball.y + camera.translation[1]) * camera.scale[1] + kScreenHeight / 2;
    return x > e->x - kBallReach && x < e->x + e->width + kBallReach && y > e->y - kBallReach &&
           y < e->y + e->height + kBallReach;
}

// Pads are green and clear while held, see-through at rest, fainter once
// unused for a while and when the ball rolls behind one.
void fadePads(PlayState &state)
{
    PlayWidgets &w = state.widgets;
    if (!w.btnLeft || !w.btnRight) return;
    const bool held = w.btnLeft->pressed || w.btnRight->pressed;
    w.steerIdleSteps = held ? 0 : std::min(w.steerIdleSteps + 1, kPadIdleSteps);
    const Colour white = {1, 1, 1}, green = {0, 1, 0};
    for (GButton *pad : {w.btnLeft, w.btnRight}) {
        pad->colour = pad->textColour = pad->pressed ? green : white;
        float target = w.steerIdleSteps < kPadIdleSteps ? kPadRestAlpha : kPadIdleAlpha;
        if (ballNear(state, pad)) target = kPadBallAlpha;
        if (pad->pressed) target = kPadHeldAlpha;
        pad->alpha += (target - pad->alpha) * kPadFade;
    }
}

}  // namespace

bool createPlayOverlay(PlayState &state)
{
    PlayWidgets &w = state.widgets;
    w.table = loadGui(kGuiPath, state.guiRoot(), &state);
    if (w.table) lookUpDescriptorWidgets(w);
    makeCodeWidgets(state, w);
    w.spinner = makeSpinner(state);
    w.restartDialog = makeQuestion(state, "SURE_RESTART1", "SURE_RESTART2", &w.restartYes, &w.restartNo);
    w.exitDialog = makeQuestion(state, "SURE_EXIT1", "SURE_EXIT2", &w.exitYes, &w.exitNo);
    DialogParts vote = createMessageBox("", "", &state);
    vote.panel->jumpToHidden();
    w.voteDialog = vote.panel;
    w.voteLine = vote.title;
    w.voteOk = vote.first;
    return w.table != nullptr;
}

void releasePlayOverlay(PlayState &state)
{
    PlayWidgets &w = state.widgets;
    GenericElement *overlay = state.overlay();
    if (overlay == w.spinner || overlay == w.restartDialog || overlay == w.exitDialog || overlay == w.voteDialog) {
        state.setOverlay(nullptr);
        state.setOverlayActive(false);
    }
    delete w.spinner;
    delete w.restartDialog;
    delete w.exitDialog;
    delete w.voteDialog;
    delete w.table;
    w.spinner = w.restartDialog = w.exitDialog = w.voteDialog = nullptr;
    w.restartYes = w.restartNo = w.exitYes = w.exitNo = w.voteOk = nullptr;
    w.voteLine = nullptr;
    w.table = nullptr;
}

void updatePlayOverlay(PlayState &state)
{
    PlayWidgets &w = state.widgets;
    if (w.pauseMenu && w.btnVoteUp && w.btnVoteDown) {
        const float x = 450 - 0.1f * (820 - w.pauseMenu->x);
        w.btnVoteDown->x += x - w.btnVoteUp->x;  // keeps its place beside the vote-up button
        w.btnVoteUp->x = x;
    }
    fadePads(state);
    if (w.spinner) w.spinner->angle = state.spinnerAngle;
}
