/*
 * Builds the watch strip once, as a hidden panel under the owner's GUI root. Inside it, from left
 * to right, sit the caption, the slower button, the speed label, the faster button and Back. show
 * sets the speed text and slides the panel in, while hide drops it at once. actionOf turns a
 * pressed widget into an action only while the panel is shown, and the play state acts on that
 * action.
 */
#include "play/WatchBar.h"

#include "app/GameState.h"
#include "gui/GButton.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "gui/GuiSkin.h"
#include "play/PlayWidgets.h"
#include "util/Language.h"

namespace {

// The strip at the top middle of the 800 x 480 screen, clear of the pause
// button and the counters.
const float kBarW = 360, kBarH = 52;
// Centres the strip across the screen: (800 - 360) / 2 = 220.
const float kBarX = (800 - kBarW) / 2, kBarY = 4;
const Colour kCaptionColour = {1.0f, 0.85f, 0.3f};

// Each button sits 6 below the panel's top and is 12 shorter than the bar, leaving a margin of 6
// above and below (6 + 40 + 6 = 52).
GButton *addButton(GameState &owner, GPanel *panel, float x, float w, const char *text)
{
    GButton *button = new GButton(&owner);
    button->setPosition(x, 6);
    button->setSize(w, kBarH - 12);
    button->textSize = 22;
    button->setText(text);
    panel->addChild(button);
    return button;
}

}  // namespace

WatchBar::WatchBar()
    : panel(nullptr), caption(nullptr), speed(nullptr), btnSlower(nullptr), btnFaster(nullptr), btnBack(nullptr)
{
}

void WatchBar::create(GameState &owner)
{
    panel = new GPanel(&owner);
    panel->skin = skinFilledPanelFrame();
    panel->fillCentre = true;
    panel->interactive = false;
    panel->setSize(kBarW, kBarH);
    panel->setPosition(kBarX, kBarY);
    owner.guiRoot()->addChild(panel);
    // Hidden, the panel moves up by 4 + 52 + 10 = 66. Its top goes to -62 and its bottom to -10,
    // so it sits wholly above the screen.
    panel->setHideOffset(0, -(kBarY + kBarH + 10));
    panel->jumpToHidden();

    caption = new GLabel(&owner);
    caption->setPosition(10, 6);
    caption->setSize(120, kBarH - 12);
    caption->align = 1;
    caption->textSize = 26;
    caption->interactive = false;
    caption->textColour = kCaptionColour;
    caption->langTag = "WATCH_REPLAY";
    caption->text = lookupTag("WATCH_REPLAY");
    // Ties the caption's text to the tag in the owner's text bindings, next to the langTag set on
    // the label.
    owner.bindText("WATCH_REPLAY", &caption->text);
    panel->addChild(caption);

    btnSlower = addButton(owner, panel, 134, 40, "-");
    speed = new GLabel(&owner);
    speed->setPosition(176, 6);
    speed->setSize(62, kBarH - 12);
    speed->align = 2;
    speed->textSize = 22;
    speed->interactive = false;
    panel->addChild(speed);
    btnFaster = addButton(owner, panel, 240, 40, "+");
    // Back starts with no text. Its caption comes from the BACK tag, set and bound just below.
    btnBack = addButton(owner, panel, 286, 66, "");
    btnBack->langTag = "BACK";
    btnBack->text = lookupTag("BACK");
    owner.bindText("BACK", &btnBack->text);
}

void WatchBar::show(const char *speedText)
{
    setSpeed(speedText);
    slideIn(panel);
}

void WatchBar::hide() { hideNow(panel); }

void WatchBar::setSpeed(const char *speedText)
{
    if (speed) speed->setText(speedText);
}

WatchBarAction WatchBar::actionOf(const GenericElement *sender) const
{
    // A null sender, or any press while the strip is hidden, gives no action. Only the strip's own
    // three buttons map to actions.
    if (!sender || !isShown(panel)) return kWatchBarNone;
    if (sender == btnSlower) return kWatchBarSlower;
    if (sender == btnFaster) return kWatchBarFaster;
    if (sender == btnBack) return kWatchBarBack;
    return kWatchBarNone;
}
