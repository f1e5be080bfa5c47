// The play screen's overlay widgets: the descriptor's, the ones made in code
// and the two confirmation dialogs.
#include "play/PlayOverlay.h"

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
    // Steering arrows, vertically centred at the screen edges.
    const float arrowY = (kScreenHeight - 200) / 2;
    w.btnLeft = makeButton(state, 10, arrowY, 100, 200, -150, arrowY);
    w.btnRight = makeButton(state, kScreenWidth - 10 - 100, arrowY, 100, 200, 850, arrowY);
    for (GButton *arrow : {w.btnLeft, w.btnRight}) {
        arrow->isStatic = true;  // the colour is white or green, set every step
        arrow->colour = arrow->normalColour = {1, 1, 1};
        arrow->iconScale = 0.8f;
    }
    w.btnLeft->icon = skinArrow(0);  // the skin's arrow points left; its mirror right
    w.btnRight->icon = skinArrow(1);
    // Vote buttons: x follows the pause menu every step.
    w.btnVoteUp = makeButton(state, 450, 100, 100, 100, 450, -120);
    w.btnVoteUp->colour = w.btnVoteUp->normalColour = {0.5f, 1, 0.5f};
    w.btnVoteDown = makeButton(state, 560, 100, 100, 100, 560, -120);
    w.btnVoteDown->colour = w.btnVoteDown->normalColour = {1, 0.5f, 0.5f};
    for (GButton *vote : {w.btnVoteUp, w.btnVoteDown}) vote->textSize = 24;
    bindCaption(state, &w.btnVoteUp->text, "VOTE_UP");
    bindCaption(state, &w.btnVoteDown->text, "VOTE_DOWN");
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
    const Colour white = {1, 1, 1}, green = {0, 1, 0};
    for (GButton *arrow : {w.btnLeft, w.btnRight})
        if (arrow) arrow->colour = arrow->pressed ? green : white;
    if (w.spinner) w.spinner->angle = state.spinnerAngle;
}
