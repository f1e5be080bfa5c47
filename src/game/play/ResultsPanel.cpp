/*
 * Builds and drives the panel shown when a level is finished. create() makes every label and
 * button once, parented to the panel under the owner's GUI root, and leaves the panel hidden below
 * the screen. open() fills the value texts from a ResultSummary, shows or hides rows and buttons
 * according to ResultOptions, then slides the panel in. actionOf turns a widget event into a
 * ResultAction. voteSent/voteDone and boardSent/boardDone swap buttons for status lines as the
 * network answers. summariseResult splits a final score into star, feat and speed parts. open and
 * the vote and board calls do nothing until create() has run.
 */
#include "play/ResultsPanel.h"

#include <cstdio>

#include "app/GameState.h"
#include "gui/GButton.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "gui/GuiSkin.h"
#include "online/NetInterface.h"
#include "play/Feats.h"
#include "play/PlayWidgets.h"
#include "play/StarTable.h"
#include "render/TextureManager.h"
#include "util/Language.h"

namespace {

// Panel geometry on the 800 x 480 screen.
const float kPanelW = 480, kPanelH = 420;
// Centred horizontally: (800 - 480) / 2 = 160.
const float kPanelX = (800 - kPanelW) / 2, kPanelY = 52;
const float kTitleTop = 8, kTitleH = 44;
const float kRowTop = 54, kRowHeight = 23, kRowText = 22;
// The board line sits just under the seven result rows: 54 + 7 * 23 + 4 = 219.
const float kBoardTop = kRowTop + kResultRows * kRowHeight + 4, kBoardH = 36, kSubmitW = 240;
// The vote row starts at 219 + 36 + 4 = 259, and the run row at 259 + 40 + 4 = 303, so the run row
// ends at 343, above the bottom buttons.
const float kVoteTop = kBoardTop + kBoardH + 4, kVoteH = 40;
const float kRunTop = kVoteTop + kVoteH + 4, kRunH = 40;
// The bottom buttons span 354 to 406, inside the 420-high panel.
const float kButtonTop = kPanelH - 66, kButtonW = 140, kButtonH = 52;
const int kStarFeatPoints = 10;  // what each star pays by itself

// These indices must match the order of kRowTags and of the captions and values arrays.
enum ResultRow { kRowTime, kRowStars, kRowStarPoints, kRowFeats, kRowSpeed, kRowScore, kRowBest };

const char *const kRowTags[kResultRows] = {"RES_TIME",  "RES_STARS", "RES_STAR_POINTS", "RES_FEATS",
                                           "RES_SPEED", "RES_SCORE", "RES_BEST"};

const Colour kBestGreen = {0.45f, 1.0f, 0.45f};
const Colour kScoreYellow = {1.0f, 0.9f, 0.3f};
const Colour kNotKeptRed = {1.0f, 0.5f, 0.4f};

// Creates a non-interactive label and adds it to the panel. The caller keeps the returned pointer.
GLabel *addLabel(GameState &owner, GPanel *panel, float x, float y, float w, float h, int align, float size)
{
    GLabel *label = new GLabel(&owner);
    label->setPosition(x, y);
    label->setSize(w, h);
    label->align = align;
    label->textSize = size;
    label->interactive = false;
    panel->addChild(label);
    return label;
}

// Sets the text now and registers it with the owner under the tag. Calling it again on the same
// element moves that element to a new tag, which open and the vote and board calls rely on.
void bindTag(GameState &owner, GenericElement *element, const char *tag)
{
    element->langTag = tag;
    element->text = lookupTag(tag);
    owner.bindText(tag, &element->text);
}

GButton *addButton(GameState &owner, GPanel *panel, float x, float y, float w, float h, const char *tag)
{
    GButton *button = new GButton(&owner);
    button->setPosition(x, y);
    button->setSize(w, h);
    button->textSize = 24;
    bindTag(owner, button, tag);
    panel->addChild(button);
    return button;
}

// Sixteen chars hold any 32-bit int, including the sign and the terminator.
std::string number(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// A board line: the tag's text with "%d" the rank and "%s" the time.
std::string boardLine(const char *text, int rank, int elapsedMs)
{
    char clock[24];
    formatClock(elapsedMs, clock, sizeof clock);
    std::string line = text;
    const std::string::size_type at = line.find("%d");
    if (at != std::string::npos) line.replace(at, 2, number(rank));
    const std::string::size_type time = line.find("%s");
    if (time != std::string::npos) line.replace(time, 2, clock);
    return line;
}

// "+1.25 s" behind the ghost, "-0.50 s" ahead of it.
std::string ghostDifference(int ms)
{
    char text[24];
    const int magnitude = ms < 0 ? -ms : ms;
    // Hundredths are truncated, not rounded. For example, 1250 gives "+1.25 s", -505 gives "-0.50
    // s", and 0 gives "+0.00 s".
    std::snprintf(text, sizeof text, "%c%d.%02d s", ms < 0 ? '-' : '+', magnitude / 1000, magnitude % 1000 / 10);
    return text;
}

}  // namespace

ResultSummary summariseResult(const Scoring &scoring, const StarTable &stars, int elapsedMs, int previousBest)
{
    ResultSummary s = {};
    s.elapsedMs = elapsedMs;
    s.starsTaken = stars.collected;
    s.starTotal = stars.starCount;
    s.score = scoring.score;
    // A timer of 2 or less pays nothing. A timer of 90 pays 30.
    s.speedBonus = scoring.bonusTimer > 2 ? scoring.bonusTimer / 3 : 0;
    s.starPoints = kStarFeatPoints * stars.collected;
    // The score stops at its cap: the parts are cut in the order they were
    // least likely paid (speed last, stars first) so they always add up.
    if (s.starPoints > s.score) s.starPoints = s.score;
    if (s.speedBonus > s.score - s.starPoints) s.speedBonus = s.score - s.starPoints;
    // featPoints is the remainder, so the three parts always sum to the score.
    s.featPoints = s.score - s.starPoints - s.speedBonus;
    s.previousBest = previousBest;
    // A score of 0 is never a new best, even when there is no previous best (0).
    s.newBest = s.score > 0 && s.score > previousBest;
    return s;
}

// Every widget pointer starts null, so a panel that was never created can be told apart by its
// null panel pointer.
ResultsPanel::ResultsPanel()
    : panel(nullptr), title(nullptr), captions(), values(), newBestLabel(nullptr), voteLabel(nullptr),
      btnVoteUp(nullptr), btnVoteDown(nullptr), btnBack(nullptr), btnRetry(nullptr), btnNext(nullptr),
      btnWatch(nullptr), btnWatchBest(nullptr), btnGhost(nullptr), btnSubmit(nullptr), boardLabel(nullptr),
      boardPlace(nullptr), owner_(nullptr), boardPending_(false)
{
}

void ResultsPanel::create(GameState &owner)
{
    owner_ = &owner;
    panel = new GPanel(&owner);
    panel->skin = skinFilledPanelFrame();
    panel->fillCentre = true;
    panel->interactive = false;
    panel->setSize(kPanelW, kPanelH);
    panel->setPosition(kPanelX, kPanelY);
    owner.guiRoot()->addChild(panel);
    // The hide offset moves the panel 480 - 52 + 20 = 448 px down, fully off the screen.
    // jumpToHidden puts it there without sliding.
    panel->setHideOffset(0, 480 - kPanelY + 20);
    panel->jumpToHidden();

    title = addLabel(owner, panel, 20, kTitleTop, kPanelW - 40, kTitleH, 2, 40);
    title->textColour = kBestGreen;
    bindTag(owner, title, "LEVEL_COMPLETE");
    for (int row = 0; row < kResultRows; ++row) {
        // Rows are 23 px apart. The best row (index 6) lands at 54 + 138 = 192.
        const float y = kRowTop + row * kRowHeight;
        captions[row] = addLabel(owner, panel, 30, y, 270, kRowHeight, 1, kRowText);
        bindTag(owner, captions[row], kRowTags[row]);
        values[row] = addLabel(owner, panel, 300, y, kPanelW - 330, kRowHeight, 3, kRowText);
    }
    // The time row leaves room for the difference to a ghost.
    captions[kRowTime]->setSize(120, kRowHeight);
    // Starting at x 150 with width 300, the time value ends at 450, the same right edge as the
    // other values.
    values[kRowTime]->setPosition(150, kRowTop);
    values[kRowTime]->setSize(kPanelW - 180, kRowHeight);
    captions[kRowScore]->textColour = values[kRowScore]->textColour = kScoreYellow;
    // Sits over the best row. open shows either this label or that row, never both.
    newBestLabel = addLabel(owner, panel, 30, kRowTop + kRowBest * kRowHeight, kPanelW - 60, kRowHeight, 2, 28);
    newBestLabel->textColour = kBestGreen;
    bindTag(owner, newBestLabel, "PERSONAL_BEST");

    // boardLabel, btnSubmit and boardPlace share one rectangle. open, boardSent and boardDone keep
    // at most one of them visible.
    boardLabel = addLabel(owner, panel, 20, kBoardTop, kPanelW - 40, kBoardH, 2, 22);
    btnSubmit = addButton(owner, panel, (kPanelW - kSubmitW) / 2, kBoardTop, kSubmitW, kBoardH, "RES_SUBMIT");
    btnSubmit->textSize = 22;
    boardPlace = addLabel(owner, panel, 20, kBoardTop, kPanelW - 40, kBoardH, 2, 22);
    boardPlace->textColour = kBestGreen;
    boardLabel->visible = boardPlace->visible = btnSubmit->visible = false;

    voteLabel = addLabel(owner, panel, 20, kVoteTop, 200, kVoteH, 1, 22);
    btnVoteUp = addButton(owner, panel, 225, kVoteTop, 110, kVoteH, "VOTE_UP");
    btnVoteDown = addButton(owner, panel, 345, kVoteTop, 115, kVoteH, "VOTE_DOWN");
    btnVoteUp->buttonColour = btnVoteUp->colour = btnVoteUp->normalColour = {0.45f, 0.85f, 0.45f};
    btnVoteDown->buttonColour = btnVoteDown->colour = btnVoteDown->normalColour = {0.9f, 0.5f, 0.45f};
    btnVoteUp->icon = getTexture("media/pvr/vote-up-64.pvr");  // a thumb left of the word
    btnVoteDown->icon = getTexture("media/pvr/vote-down-64.pvr");
    btnVoteUp->iconLeft = btnVoteDown->iconLeft = true;
    btnVoteUp->iconScale = btnVoteDown->iconScale = 0.8f;

    // The gap is (480 - 3 * 140) / 4 = 15, which puts the three buttons at x 15, 170 and 325, with
    // the last ending at 465.
    const float gap = (kPanelW - 3 * kButtonW) / 4;
    btnBack = addButton(owner, panel, gap, kButtonTop, kButtonW, kButtonH, "BACK");
    btnRetry = addButton(owner, panel, 2 * gap + kButtonW, kButtonTop, kButtonW, kButtonH, "RES_RETRY");
    btnNext = addButton(owner, panel, 3 * gap + 2 * kButtonW, kButtonTop, kButtonW, kButtonH, "NEXT");
    // The run row reuses the three columns of the bottom row.
    btnWatch = addButton(owner, panel, gap, kRunTop, kButtonW, kRunH, "RES_WATCH");
    btnWatchBest = addButton(owner, panel, 2 * gap + kButtonW, kRunTop, kButtonW, kRunH, "RES_WATCH_BEST");
    btnGhost = addButton(owner, panel, 3 * gap + 2 * kButtonW, kRunTop, kButtonW, kRunH, "RES_GHOST");
    for (GButton *button : {btnWatch, btnWatchBest, btnGhost}) button->textSize = 20;
}

void ResultsPanel::open(const ResultSummary &s, const ResultOptions &options)
{
    if (!panel) return;
    char clock[24];
    formatClock(s.elapsedMs, clock, sizeof clock);
    valueTexts[kRowTime] = clock;
    if (s.raced) valueTexts[kRowTime] += " (" + ghostDifference(s.ghostDiffMs) + ")";
    valueTexts[kRowStars] = number(s.starsTaken) + " / " + number(s.starTotal);
    valueTexts[kRowStarPoints] = number(s.starPoints);
    valueTexts[kRowFeats] = number(s.featPoints);
    valueTexts[kRowSpeed] = number(s.speedBonus);
    valueTexts[kRowScore] = number(s.score);
    // A previous best of 0 means none and shows as "-".
    valueTexts[kRowBest] = s.previousBest > 0 ? number(s.previousBest) : "-";
    for (int row = 0; row < kResultRows; ++row) values[row]->setText(valueTexts[row].c_str());

    // A run that was not kept says so in the best row.
    const bool bestRow = options.showBest && !s.newBest && !options.runNotKept;
    captions[kRowBest]->visible = values[kRowBest]->visible = bestRow;
    newBestLabel->visible = (options.showBest && s.newBest) || options.runNotKept;
    // Rebound on every open, because the tag depends on the run.
    bindTag(*owner_, newBestLabel, options.runNotKept ? "RES_NOT_KEPT" : "PERSONAL_BEST");
    newBestLabel->textColour = options.runNotKept ? kNotKeptRed : kBestGreen;
    newBestLabel->textSize = options.runNotKept ? 22.0f : 28.0f;

    voteLabel->visible = btnVoteUp->visible = btnVoteDown->visible = options.offerVote;
    // Rebound because voteSent and voteDone replace the label's tag.
    if (options.offerVote) bindTag(*owner_, voteLabel, "VOTE_ASK");

    // Resets the board state from any earlier run, so the submit button can come back for a new
    // run.
    boardPending_ = false;
    btnSubmit->visible = options.offerBoard;
    boardLabel->visible = boardPlace->visible = false;

    btnWatch->visible = options.offerWatch;
    btnWatchBest->visible = btnGhost->visible = options.offerBest;
    btnNext->visible = options.offerNext;
    // The same button reads "The End" or "Next", depending on the campaign.
    bindTag(*owner_, btnNext, options.nextIsEnd ? "THE_END" : "NEXT");
    slideIn(panel);
}

void ResultsPanel::close() { hideNow(panel); }

bool ResultsPanel::isOpen() const { return isShown(panel); }

// Back and Retry answer whenever the panel is shown. Every other button answers only while it is
// visible, so hidden buttons such as the vote buttons after voteSent yield kResultNone.
ResultAction ResultsPanel::actionOf(const GenericElement *sender) const
{
    if (!sender || !isOpen()) return kResultNone;
    if (sender == btnBack) return kResultBack;
    if (sender == btnRetry) return kResultRetry;
    if (sender == btnNext && btnNext->visible) return kResultNext;
    if (sender == btnVoteUp && btnVoteUp->visible) return kResultVoteUp;
    if (sender == btnVoteDown && btnVoteDown->visible) return kResultVoteDown;
    if (sender == btnWatch && btnWatch->visible) return kResultWatchRun;
    if (sender == btnWatchBest && btnWatchBest->visible) return kResultWatchBest;
    if (sender == btnGhost && btnGhost->visible) return kResultRaceGhost;
    if (sender == btnSubmit && btnSubmit->visible) return kResultSubmitRun;
    return kResultNone;
}

void ResultsPanel::voteSent()
{
    if (!panel) return;
    // Hiding the buttons also makes actionOf ignore them, so a second vote cannot be asked for.
    btnVoteUp->visible = btnVoteDown->visible = false;
    bindTag(*owner_, voteLabel, "OB_PLEASE_WAIT");
}

void ResultsPanel::voteDone(bool accepted)
{
    if (!panel) return;
    voteLabel->visible = true;
    bindTag(*owner_, voteLabel, accepted ? "VOTE_THANKS" : "VOTE_FAILED");
    // With the vote buttons gone, the answer gets the full panel width, centred.
    voteLabel->setSize(kPanelW - 40, voteLabel->height);
    voteLabel->align = 2;
}

void ResultsPanel::boardSent()
{
    if (!panel) return;
    btnSubmit->visible = false;
    boardLabel->visible = true;
    boardPlace->visible = false;
    // The submit button stays hidden until the next open.
    boardPending_ = true;
    bindTag(*owner_, boardLabel, "OB_PLEASE_WAIT");
}

void ResultsPanel::boardDone(const BoardReply &reply)
{
    if (!panel) return;
    boardPending_ = false;
    const char *tag = boardReplyTag(reply.outcome);
    // Only these two outcomes have a rank and time to show. Any other outcome shows its tag's text
    // on boardLabel.
    const bool placed = reply.outcome == kBoardKept || reply.outcome == kBoardBestStays;
    boardLabel->visible = !placed;
    boardPlace->visible = placed;
    if (placed)
        boardPlace->setText(boardLine(lookupTag(tag), reply.rank, reply.elapsedMs).c_str());
    else
        bindTag(*owner_, boardLabel, tag);
}
