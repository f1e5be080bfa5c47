#include "menus/AboutState.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "StateNames.h"
#include "app/HoverRefresh.h"
#include "app/StateManager.h"
#include "gui/GButton.h"
#include "gui/GInputBox.h"
#include "gui/GLabel.h"
#include "level/GameData.h"
#include "platform/SoundManager.h"
#include "render/Font.h"
#include "render/Renderer.h"
#include "render/ResourceQueue.h"
#include "render/Texture.h"
#include "util/Log.h"
#include "util/Settings.h"

namespace {

const Colour kSpace = {0.0f, 0.0f, 0.06f};
const Colour kWhite = {1, 1, 1};
const Colour kTitleColour = {0.5f, 1, 0.5f};  // the game's name on the first line
const float kLineGap = 60;                    // between credit lines
const float kStarSpeed = 3;                   // depth lost per logic step
const float kStarNear = 10;                   // nearer than this starts again far away
const float kCreditSize = 35;
const float kPhantomReach = 200;  // from the pivot right of the screen

void cheatOn(const char *key)
{
    setCheatActive(true);
    setInt(params(), "cheat", key, 1);
}

GButton *makeButton(GameState *owner, const char *caption, float x, float y, float w)
{
    GButton *b = new GButton(owner);
    b->setText(caption);
    b->setSize(w, 60);
    b->textSize = 30;
    b->setPosition(x, y);
    owner->guiRoot()->addChild(b);
    return b;
}

}  // namespace

CheatResult applyCheat(const char *code)
{
    const std::string c = code ? code : "";
    if (c == "xyzzq")
        unlockCampaign();
    else if (c == "tintwave")
        setBallColour(1.0f, 0.3f, 0.8f);
    else if (c == "opalhued") {
        setBallColour(62 / 255.0f, 166 / 255.0f, 230 / 255.0f);
        cheatOn("boxmode");
    } else if (c == "lowpulls")
        cheatOn("gravity");
    else if (c == "pogostep")
        cheatOn("pogostep");
    else if (c == "crimsun")
        cheatOn("crimsun");
    else {
        logInfo("Wrong cheat!");
        return kCheatWrong;
    }
    return kCheatAccepted;
}

AboutState::AboutState() : random_(20261212u)
{
    for (Colour &c : creditColours_) c = kWhite;
    creditColours_[0] = kTitleColour;
    for (Star &s : stars_) {
        placeStar(s);
        s.z = 50 + (float)(random_() % 251);
    }
}

void AboutState::placeStar(Star &star)
{
    star.x = (float)(random_() % 1001) - 500;
    star.y = (float)(random_() % 1001) - 500;
}

void AboutState::requestResources()
{
    queueTexture("media/pvr/logo-1-256.pvr", &logo1_);
    queueTexture("media/pvr/logo-2-256.pvr", &logo2_);
    queueTexture("media/pvr/phantom-128.pvr", &phantomTex_);
    queueTexture("media/pvr/star.pvr", &starTex_);
}

void AboutState::create()
{
    finish_ = loadSound("media/sfx/finish.ogg", 1);
    error_ = loadSound("media/sfx/error.ogg", 1);
    char tag[16];
    for (int i = 0; i < kCreditLines; i++) {
        snprintf(tag, sizeof tag, "CREDITS_%d", i);
        bindText(tag, &credits_[i]);
    }

    back_ = makeButton(this, "Nazad", 20, 410, 160);
    back_->langTag = "_G_BACK";
    bindText("_G_BACK", &back_->text);
    addBackButton(back_);
    cheatBox_ = new GInputBox(this);
    cheatBox_->setSize(220, 60);
    cheatBox_->setPosition(480, 410);
    cheatBox_->textSize = 30;
    cheatBox_->setLimit(16);
    guiRoot()->addChild(cheatBox_);
    confirm_ = makeButton(this, "OK", 710, 410, 70);
    cheatBox_->setEnterTarget(confirm_);
    setKeyScope(guiRoot());
}

void AboutState::enter()
{
    scroll_ = 480;
    phantom_ = 0;
    spin_ = 0;
    // A code left in the box is judged once; an empty box is simply empty.
    if (cheatBox_ && cheatBox_->getText()[0]) checkCheat();
}

void AboutState::checkCheat()
{
    if (!cheatBox_) return;
    if (applyCheat(cheatBox_->getText()) == kCheatAccepted)
        play(finish_, 0.5f);
    else
        play(error_, 0.5f);
    cheatBox_->setText("");
}

void AboutState::update()
{
    refreshHover(this);
    for (Star &s : stars_) {
        s.z -= kStarSpeed;
        if (s.z < kStarNear) {
            placeStar(s);
            s.z += 300;
        }
    }

    scroll_ -= 1;
    if (scroll_ < -kLineGap * kCreditLines) scroll_ = 480;
    if (scroll_ < -1200 && scroll_ > -1260)
        phantom_ = (scroll_ + 1200) * -1.5f;
    else if (scroll_ < -1560 && scroll_ > -1620)
        phantom_ = 90 + (scroll_ + 1560) * 1.5f;

    spin_ += 0.3f;
    if (spin_ > 360) spin_ -= 360;

    // A code typed on the keyboard screen is judged on the way back; while
    // the box has the focus the player is still typing (Enter judges it).
    if (cheatBox_ && cheatBox_->getText()[0] && focusElement() != cheatBox_) checkCheat();
}

void AboutState::onGuiEvent(const GuiEvent &event)
{
    if (event.sender == back_)
        switchTo(kStateMainMenu, kSlideFromLeft);
    else if (event.sender == confirm_)
        checkCheat();
}

void AboutState::draw()
{
    setBlendMode(Opaque);
    drawQuad(nullptr, 0, 0, 800, 480, &kSpace, 1);
    setBlendMode(Additive);
    for (const Star &s : stars_) {
        const float sx = 400 + s.x * 100 / s.z;
        const float sy = 240 + s.y * 100 / s.z;
        const float half = 400 / s.z;
        const float a = s.z > 200 ? (300 - s.z) / 100 : 1;
        if (starTex_) drawCentred(starTex_, sx, sy, half, spin_, &kWhite, a);
    }
    setBlendMode(Alpha);

    // The phantom swings in from behind the right edge as its angle
    // goes from 0 (out of sight) to 90 (in view), and back down.
    if (phantomTex_) {
        const float a = phantom_ * 3.14159265f / 180;
        const float px = 820 - kPhantomReach * std::sin(a);
        const float py = 330 + kPhantomReach * std::cos(a);
        drawCentred(phantomTex_, px, py, 64, phantom_ - 90, &kWhite, 0.9f);
    }
    // The two logo parts side by side in the top left corner, as on the
    // main menu but smaller, clear of the credits in the middle.
    if (logo1_) drawCentred(logo1_, 80, 75, 60, 0, &kWhite, 0.9f);
    if (logo2_) drawCentred(logo2_, 199, 75, 64.6f, 0, &kWhite, 0.9f);

    Font *font = defaultFont();
    if (!font) return;
    pushScissor(0, 0, 800, 400);
    for (int i = 0; i < kCreditLines; i++) {
        const float y = scroll_ + i * kLineGap;
        if (y < -kLineGap || y > 480) continue;
        const Colour &c = creditColours_[i];
        drawTextCentred(font, credits_[i].c_str(), 400, y, kCreditSize, c.r, c.g, c.b, 1);
    }
    popScissor();
}
