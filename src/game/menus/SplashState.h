// SplashState ("splash-state"): the first screen after start-up. It asks for
// the language when none is stored, asks whether sound should play, then
// shows the studio logo with its jingle and moves on to "main-menu".
//
// The two questions are modal dialogs shown one after the other as the
// screen's overlay; the logo sequence runs a countdown of 200 logic steps
// that a key press may cut short once the first 100 have passed.
#pragma once

#include "StateNames.h"
#include "app/GameState.h"
#include "gui/MessageBox.h"

struct Sound;
struct Texture;

const int kSplashFrames = 200;      // logic steps the logo stays
const int kSplashSkippableAt = 99;  // a key skips once the countdown is this low

// Horizontal scale of the logo on a display of the given pixel size: the
// logo is drawn for a 5:3 screen and corrected for other shapes.
float splashAspectScale(float displayWidth, float displayHeight);

class SplashState : public GameState {
public:
    SplashState();
    ~SplashState() override;

    const char *name() const override { return kStateSplash; }  // 0
    void requestResources() override;                           // 1
    void enter() override;                                      // 2
    void update() override;                                     // 5
    void create() override;                                     // 6
    void draw() override;                                       // 7
    void onGuiEvent(const GuiEvent &event) override;            // 9
    void onKeyDown(int key) override;                           // 13

    // The answers, as the dialog buttons give them.
    void chooseLanguage(int language);  // 0 English, 1 Serbian; then the sound question
    void answerSound(bool on);          // off: silent for this run; then the logo
    // Starts the logo, its jingle and the countdown (only the first call acts).
    void startLogo();

    bool started() const { return started_; }
    int countdown() const { return countdown_; }
    // The question on screen, or null when none.
    GenericElement *openQuestion() const;
    const DialogParts &languageQuestion() const { return language_; }
    const DialogParts &soundQuestion() const { return sound_; }
    float logoAlpha() const { return logoFade_[0]; }

private:
    void showQuestion(const DialogParts &dialog);

    Texture *logo_ = nullptr;        // "media/pvr/tavmere-splash-256.pvr"
    Sound *jingle_ = nullptr;        // "media/sfx/tavmere.ogg"
    DialogParts language_ = {};      // "Language / Jezik", English / Srpski
    DialogParts sound_ = {};         // ENABLE_SOUND, translated Yes / No
    bool started_ = false;           // the logo sequence began
    bool done_ = false;              // the switch to the main menu was made
    int countdown_ = kSplashFrames;  // logic steps left
    int netConfirm_ = 0;             // `net` / `confirm`, read on entry
    float logoFade_[2] = {0, 0.6f};  // alpha and scale of the logo, animated together
    AnimSlot *logoSlot_ = nullptr;   // drives logoFade_
};
