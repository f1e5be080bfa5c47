// AboutState ("about-state"): the credits scroll over a flying star field,
// a phantom turns past at two moments, and a text box takes cheat codes.
// Cheats change game-wide values (ball colour, cheat-used flag, campaign
// scores) and the `cheat` section of the parameters, which is never saved:
// they last until the program ends.
#pragma once

#include <random>
#include <string>

#include "StateNames.h"
#include "app/GameState.h"
#include "render/Renderer.h"

class GButton;
class GInputBox;
struct Sound;
struct Texture;

const int kAboutStars = 64;
const int kCreditLines = 30;

// Outcome of a cheat code.
enum CheatResult {
    kCheatWrong = 0,
    kCheatAccepted = 1,
};

// Applies `code` (one of the six codes) to the game; kCheatWrong and
// "Wrong cheat!" in the log for anything else. Plays no sound.
CheatResult applyCheat(const char *code);

class AboutState : public GameState {
public:
    AboutState();

    const char *name() const override { return kStateAbout; }  // 0
    void requestResources() override;                          // 1
    void enter() override;                                     // 2
    void update() override;                                    // 5
    void create() override;                                    // 6
    void draw() override;                                      // 7
    void onGuiEvent(const GuiEvent &event) override;           // 9

    // Checks the box text against the codes, plays the answer and empties the box.
    void checkCheat();

    struct Star {
        float x, y;  // -500..500 around the screen centre
        float z;     // depth, 10..300; smaller is nearer
    };

    float scroll() const { return scroll_; }
    float phantomAngle() const { return phantom_; }
    float spinAngle() const { return spin_; }
    const Star &star(int i) const { return stars_[i]; }
    GInputBox *cheatBox() const { return cheatBox_; }
    GButton *backButton() const { return back_; }
    GButton *confirmButton() const { return confirm_; }

private:
    void placeStar(Star &star);

    Texture *logo1_ = nullptr;       // "media/pvr/logo-1-256.pvr"
    Texture *logo2_ = nullptr;       // "media/pvr/logo-2-256.pvr"
    Texture *phantomTex_ = nullptr;  // "media/pvr/phantom-128.pvr"
    Texture *starTex_ = nullptr;     // "media/pvr/star.pvr"
    Sound *finish_ = nullptr;        // accepted code
    Sound *error_ = nullptr;         // rejected code
    Star stars_[kAboutStars];
    std::string credits_[kCreditLines];   // bound to CREDITS_0 .. CREDITS_29
    Colour creditColours_[kCreditLines];  // one per line, white unless set
    float scroll_ = 480;                  // y of the first credit line
    float phantom_ = 0;                   // degrees
    float spin_ = 0;                      // degrees, 0..360
    std::minstd_rand random_;             // star placement
    GInputBox *cheatBox_ = nullptr;
    GButton *confirm_ = nullptr;  // runs the check
    GButton *back_ = nullptr;     // _G_BACK, to the main menu
};
