// OptionsState ("options-state"): edits the player's settings: volumes,
// tilt sensitivity, visual effects, frame rate, control mode and language.
// The screen comes from "media/Options.xml". The caller names the screen to
// return to in section "options-state" of the parameters: `nextState` (a
// registered state name) and `backDir` (the slide, 1 when missing).
//
// The volume bars act at once so the player hears them; cancelling puts
// back the volumes found on entry and writes nothing. OK writes settings.ini
// at once; when that fails a message says why (full disk, read-only folder)
// and its OK leaves the screen with the settings applied all the same.
#pragma once

#include "StateNames.h"
#include "app/GameState.h"
#include "gui/MessageBox.h"

class GButton;
class GCheckBox;
class GRadioButton;
class GScrollBar;
class NamedTable;

// `frameskip` of a frame-rate choice (0 15 fps, 1 20, 2 30, 3 60), and back.
int frameskipForChoice(int choice);
int choiceForFrameskip(int frameskip);

class OptionsState : public GameState {
public:
    OptionsState();
    ~OptionsState() override;

    const char *name() const override { return kStateOptions; }  // 0
    void enter() override;                                       // 2
    void update() override;                                      // 5
    void create() override;                                      // 6
    void draw() override;                                        // 7
    void onGuiEvent(const GuiEvent &event) override;             // 9

    // btnOK: writes every setting, applies them, saves them and leaves.
    void accept();
    // btnCancel: restores the volumes of the entry and leaves.
    void cancel();

    GScrollBar *scrMusic = nullptr;
    GScrollBar *scrEffects = nullptr;
    GScrollBar *scrSensitivity = nullptr;
    GCheckBox *chkBack = nullptr;
    GCheckBox *chkLight = nullptr;
    GCheckBox *chkFlyers = nullptr;
    GCheckBox *chkTransitions = nullptr;
    GCheckBox *chkUseJoystick = nullptr;
    GRadioButton *rFps[4] = {};  // r15FPS, r20FPS, r30FPS, r60FPS
    GRadioButton *rEnglish = nullptr;
    GRadioButton *rSerbian = nullptr;
    GButton *btnOK = nullptr;
    GButton *btnCancel = nullptr;
    DialogParts diskMessage = {};  // the settings could not be written

private:
    // Switches to `nextState` with `backDir`.
    void leaveScreen();
    // Hands the bar volumes to the sound manager (live preview and OK).
    void applyVolumes(int effects, int music);
    // Writes settings.ini; false after showing why it failed.
    bool saveSettings();

    NamedTable *names_ = nullptr;  // element name -> element
    int entryEffects_ = 0;         // volumes in force on entry
    int entryMusic_ = 0;
    bool hadEffectsKey_ = false;  // the keys existed on entry
    bool hadMusicKey_ = false;
    int shownEffects_ = -1;  // volumes last handed to the sound manager
    int shownMusic_ = -1;
    int netConfirm_ = 0;  // `net` / `confirm`
};
