/*
 * Runs the start-up screen as a short sequence. enter() shows the language question when no
 * misc/language is stored, and the sound question otherwise. Each answer arrives through
 * onGuiEvent, and the sound answer calls startLogo, which starts the fade, the jingle and the
 * countdown. update() counts down once per step and switches to the main menu when it reaches
 * zero, and done_ keeps that switch to a single call. Both questions are shown as the screen's
 * overlay rather than in the GUI tree, so the destructor deletes their panels itself.
 */
#include "menus/SplashState.h"

#include "StateNames.h"
#include "app/HoverRefresh.h"
#include "app/StateManager.h"
#include "gui/GButton.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "online/NetInterface.h"
#include "platform/SoundManager.h"
#include "platform/Video.h"
#include "render/Renderer.h"
#include "render/ResourceQueue.h"
#include "render/Texture.h"
#include "util/Language.h"
#include "util/Settings.h"

namespace {

const Colour kBackdrop = {0.0f, 0.0f, 0.0f};
const float kLogoFadeSpeed = 0.025f;    // the logo fades and grows in over 40 steps
const float kScreenRatio = 1.6666666f;  // the 5:3 screen the logo is drawn for

}  // namespace

// Compares the display's shape to 5:3, clamps the ratio and inverts it. A 1920x1080 display gives
// 1.7778 / 1.6667 = 1.0667, which hits the upper clamp and yields about 0.9375, so the logo is
// drawn narrower. A 4:3 display gives 0.8 and a scale of 1.25. A zero or negative size falls back
// to 1.
float splashAspectScale(float displayWidth, float displayHeight)
{
    if (displayWidth <= 0 || displayHeight <= 0) return 1.0f;
    const float r = (displayWidth / displayHeight) / kScreenRatio;
    if (r > 1.06667f) return 1.0f / 1.06667f;
    if (r < 0.8f) return 1.25f;
    return 1.0f / r;
}

SplashState::SplashState() {}

SplashState::~SplashState()
{
    // The questions live outside the GUI tree (they are shown as the overlay).
    setOverlay(nullptr);
    delete language_.panel;
    delete sound_.panel;
}

void SplashState::requestResources() { queueTexture("media/pvr/tavmere-splash-256.pvr", &logo_); }

// Loads the jingle and reserves the animation slot. Both questions start hidden, so nothing shows
// until enter() picks one.
void SplashState::create()
{
    jingle_ = loadSound("media/sfx/tavmere.ogg", 1);
    logoSlot_ = allocSlot(animPool());

    // Asked before any language is chosen: both languages on the buttons.
    language_ = createQuestionBox("", "Language / Jezik", this, false);
    language_.first->setText("English");
    language_.second->setText("Srpski");
    language_.panel->jumpToHidden();

    // The text is bound to the ENABLE_SOUND tag so that the language chosen a moment earlier can
    // replace the built-in wording.
    sound_ = createQuestionBox("", "Ukljuci zvuk?", this, true);
    sound_.text->langTag = "ENABLE_SOUND";
    bindText("ENABLE_SOUND", &sound_.text->text);
    sound_.panel->jumpToHidden();
}

// Resets the sequence on every entry, so coming back here asks the questions again. The logo
// starts at alpha 0 and scale 0.6.
void SplashState::enter()
{
    started_ = false;
    done_ = false;
    countdown_ = kSplashFrames;
    logoFade_[0] = 0;
    logoFade_[1] = 0.6f;
    netSetConnectionAllowed(true);
    netConfirm_ = getInt(settings(), "net", "confirm", 0);
    if (getInt(settings(), "misc", "language", -1) >= 0)
        showQuestion(sound_);
    else
        showQuestion(language_);
}

// Jumps the panel to its hidden pose before showing it, so every showing starts from the same
// place.
void SplashState::showQuestion(const DialogParts &dialog)
{
    setOverlay(dialog.panel);
    setOverlayActive(true);
    dialog.panel->jumpToHidden();
    dialog.panel->show();
}

GenericElement *SplashState::openQuestion() const { return overlayActive() ? overlay() : nullptr; }

// Stores the choice in settings before applying it, then replaces the language question with the
// sound question.
void SplashState::chooseLanguage(int language)
{
    setInt(settings(), "misc", "language", language);
    setLanguage(language);
    language_.panel->jumpToHidden();
    showQuestion(sound_);
}

void SplashState::answerSound(bool on)
{
    if (!on) setBlocked(true);  // this run only: the stored volumes stay as they are
    setOverlayActive(false);
    sound_.panel->hide();
    startLogo();
}

void SplashState::startLogo()
{
    // Stops a second answer from restarting the fade and the jingle.
    if (started_) return;
    float *targets[2] = {&logoFade_[0], &logoFade_[1]};
    const float to[2] = {1.0f, 1.0f};
    // Alpha and scale share one slot and both head for 1 at 0.025 per step.
    startSlot(logoSlot_, 2, targets, to, kLogoFadeSpeed, kAnimOnce, true);
    // Resets the countdown so that the 200 steps count from the start of the logo, not from entry.
    countdown_ = kSplashFrames;
    play(jingle_);
    started_ = true;
}

void SplashState::update()
{
    refreshHover(this);
    // Hover is refreshed even while a question is open, but the countdown runs only after the logo
    // has started and until the switch is made.
    if (!started_ || done_) return;
    if (countdown_ > 0) countdown_--;
    // The <= test also catches a countdown that onKeyDown set straight to 0, so the next update
    // switches screens.
    if (countdown_ <= 0) {
        countdown_ = 0;
        done_ = true;
        switchTo(kStateMainMenu, kSlideFromRight);
    }
}

void SplashState::onKeyDown(int key)
{
    (void)key;
    // A key skips only once the countdown is at 99 or lower, which is after 101 of the 200 steps.
    // Keys pressed before the logo starts do nothing.
    if (started_ && countdown_ <= kSplashSkippableAt) countdown_ = 0;
}

void SplashState::onGuiEvent(const GuiEvent &event)
{
    // The first button of each question means English or yes, and the second means Serbian or no.
    // Events from any other sender are ignored.
    if (event.sender == language_.first)
        chooseLanguage(0);
    else if (event.sender == language_.second)
        chooseLanguage(1);
    else if (event.sender == sound_.first)
        answerSound(true);
    else if (event.sender == sound_.second)
        answerSound(false);
}

void SplashState::draw()
{
    setBlendMode(Opaque);
    drawQuad(nullptr, 0, 0, 800, 480, &kBackdrop, 1.0f);
    setBlendMode(Alpha);
    // The backdrop is cleared every frame, but the logo is drawn only after it has started and its
    // texture has loaded.
    if (!started_ || !logo_) return;
    const float sx = splashAspectScale((float)windowWidth(), (float)windowHeight());
    const float w = logo_->width * logoFade_[1] * sx;
    const float h = logo_->height * logoFade_[1];
    // The logo is centred on the 800x480 screen. With a texture 256 wide at scale 0.6 on a 5:3
    // display, w is 153.6 and the left edge sits at 323.2.
    drawQuad(logo_, 400 - w / 2, 240 - h / 2, w, h, nullptr, logoFade_[0]);
}
