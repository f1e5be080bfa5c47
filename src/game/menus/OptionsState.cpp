/*
 * Runs the options screen loaded from media/Options.xml. enter() copies the stored settings and
 * the current volumes into the widgets, and update() makes volume-bar moves heard at once. OK
 * writes every widget back, applies language, frame rate and volumes, has the listed screens
 * reread their settings and saves the file, showing a disk message if that fails. Cancel restores
 * the entry volumes. Both leave to the screen named in the options parameters, and every widget
 * may be missing, so access goes through null-tolerant helpers.
 */
#include "menus/OptionsState.h"

#include <cmath>

#include "StateNames.h"
#include "app/HoverRefresh.h"
#include "app/MainLoop.h"
#include "app/StateManager.h"
#include "gui/GButton.h"
#include "gui/GCheckBox.h"
#include "gui/GLabel.h"
#include "gui/GPanel.h"
#include "gui/GRadioButton.h"
#include "gui/GScrollBar.h"
#include "gui/GuiLoader.h"
#include "menus/DiskMessages.h"
#include "platform/FrameLimiter.h"
#include "platform/SoundManager.h"
#include "render/Renderer.h"
#include "util/Language.h"
#include "util/Log.h"
#include "util/NamedTable.h"
#include "util/Settings.h"
#include "util/UserFolders.h"

namespace {

const Colour kBackdrop = {0.06f, 0.12f, 0.08f};
// The frame rate is 60 divided by the skip: choice 2 gives skip 2, or 30 frames per second.
const int kFrameskips[4] = {4, 3, 2, 1};  // 15, 20, 30 and 60 frames per second
const char *const kFpsNames[4] = {"r15FPS", "r20FPS", "r30FPS", "r60FPS"};

// Screens whose settings are read again after OK.
const char *const kSettingsReaders[4] = {kStatePlay, kStateEditor, kStateMainMenu, kStateLogin};

template <class T> T *find(NamedTable *names, const char *name)
{
    // Null when there is no table, no element of that name, or an element of another type.
    return names ? dynamic_cast<T *>(guiElement(names, name)) : nullptr;
}

bool isTicked(const GCheckBox *box) { return box && box->isChecked(); }

void tick(GCheckBox *box, bool on)
{
    if (box) box->setChecked(on);
}

void writeTick(const char *section, const char *key, const GCheckBox *box)
{
    setInt(settings(), section, key, isTicked(box) ? 1 : 0);
}

float barValue(const GScrollBar *bar, float fallback) { return bar ? bar->value() : fallback; }

bool hasKey(const char *section, const char *key)
{
    return findEntry(findSection(settings(), section), key) != nullptr;
}

}  // namespace

// Indices outside 0..3 give 1, the full rate.
int frameskipForChoice(int choice) { return choice >= 0 && choice < 4 ? kFrameskips[choice] : 1; }

// The inverse of frameskipForChoice, clamped: skip 1 or less gives choice 3, 2 gives 2, 3 gives 1,
// and 4 or more gives 0.
int choiceForFrameskip(int frameskip)
{
    if (frameskip <= 1) return 3;
    return frameskip >= 4 ? 0 : 4 - frameskip;
}

OptionsState::OptionsState() {}

OptionsState::~OptionsState()
{
    // The overlay is cleared only when it is this screen's message, so another screen's overlay is
    // left alone.
    if (overlay() == diskMessage.panel) setOverlay(nullptr);
    delete diskMessage.panel;  // not in the GUI tree
    delete names_;
}

void OptionsState::create()
{
    names_ = loadGui("media/Options.xml", guiRoot(), this);
    // If the layout fails to load, every widget pointer and the disk message stay null, and the
    // other methods check for that.
    if (!names_) return;
    scrMusic = find<GScrollBar>(names_, "scrMusic");
    scrEffects = find<GScrollBar>(names_, "scrEffects");
    scrSensitivity = find<GScrollBar>(names_, "scrSensitivity");
    chkBack = find<GCheckBox>(names_, "chkBack");
    chkLight = find<GCheckBox>(names_, "chkLight");
    chkFlyers = find<GCheckBox>(names_, "chkFlyers");
    chkTransitions = find<GCheckBox>(names_, "chkTransitions");
    chkUseJoystick = find<GCheckBox>(names_, "chkUseJoystick");
    for (int i = 0; i < 4; i++) rFps[i] = find<GRadioButton>(names_, kFpsNames[i]);
    rEnglish = find<GRadioButton>(names_, "rEnglish");
    rSerbian = find<GRadioButton>(names_, "rSerbian");
    btnOK = find<GButton>(names_, "btnOK");
    btnCancel = find<GButton>(names_, "btnCancel");
    addBackButton(btnCancel);
    setKeyScope(guiRoot());
    diskMessage = createMessageBox("", "", this);
    diskMessage.panel->jumpToHidden();
}

void OptionsState::enter()
{
    SettingsStore &s = settings();
    // A message left open from an earlier visit is put away before the screen shows.
    if (diskMessage.panel) {
        setOverlayActive(false);
        diskMessage.panel->jumpToHidden();
    }
    if (scrMusic) scrMusic->setValue((float)getInt(s, "sound", "music", 200));
    if (scrEffects) scrEffects->setValue((float)getInt(s, "sound", "effects", 255));
    if (scrSensitivity) scrSensitivity->setValue(getInt(s, "control", "sensitivity", 100) / 100.0f);
    tick(chkBack, getInt(s, "vid", "background", 1) > 0);
    tick(chkLight, getInt(s, "vid", "lighting", 1) > 0);
    tick(chkFlyers, getInt(s, "vid", "flyers", 1) > 0);
    tick(chkTransitions, getInt(s, "vid", "transitions", 1) > 0);
    // Ticked means onscreen 0; accept() writes the inverse back.
    tick(chkUseJoystick, getInt(s, "control", "onscreen", 0) == 0);
    // Without a stored frame rate the running one is shown, so OK keeps it.
    if (GRadioButton *fps = rFps[choiceForFrameskip(getInt(s, "vid", "frameskip", stepsPerFrame()))]) fps->select();
    // Language 1 selects Serbian; any other stored value shows English.
    GRadioButton *language = getInt(s, "misc", "language", 0) == 1 ? rSerbian : rEnglish;
    if (language) language->select();
    netConfirm_ = getInt(s, "net", "confirm", 0);

    // Cancel restores the volumes in force on entry, not the stored ones. Whether each key existed
    // is kept so that Cancel can remove keys that were absent.
    entryEffects_ = volume(1);
    entryMusic_ = volume(2);
    hadEffectsKey_ = hasKey("sound", "effects");
    hadMusicKey_ = hasKey("sound", "music");
    // The shown values start from the bars, so update() sees no change until a bar moves.
    shownEffects_ = (int)barValue(scrEffects, (float)entryEffects_);
    shownMusic_ = (int)barValue(scrMusic, (float)entryMusic_);
}

void OptionsState::update()
{
    refreshHover(this);
    // Moving a volume bar is heard at once.
    const int effects = (int)barValue(scrEffects, (float)shownEffects_);
    const int music = (int)barValue(scrMusic, (float)shownMusic_);
    if (effects != shownEffects_ || music != shownMusic_) applyVolumes(effects, music);
}

void OptionsState::applyVolumes(int effects, int music)
{
    setVolume(1, effects);
    setVolume(2, music);
    setMusicChannelVolume(music);
    shownEffects_ = effects;
    shownMusic_ = music;
}

void OptionsState::accept()
{
    SettingsStore &s = settings();
    // 1. visual effects
    writeTick("vid", "background", chkBack);
    writeTick("vid", "transitions", chkTransitions);
    writeTick("vid", "flyers", chkFlyers);
    writeTick("vid", "lighting", chkLight);
    // Transitions are switched at once, besides being stored.
    setTransitionsEnabled(isTicked(chkTransitions));
    // 2. volumes and sensitivity
    const int music = (int)barValue(scrMusic, (float)entryMusic_);
    const int effects = (int)barValue(scrEffects, (float)entryEffects_);
    setInt(s, "sound", "music", music);
    setInt(s, "sound", "effects", effects);
    // Stored in hundredths and rounded, so a bar at 0.75 stores 75 even if the product is 74.9999.
    setInt(s, "control", "sensitivity", (int)std::lround(barValue(scrSensitivity, 1.0f) * 100));
    // 3. language
    const int language = rSerbian && rSerbian->isChecked() ? 1 : 0;
    setInt(s, "misc", "language", language);
    setLanguage(language);
    // 4. frame rate and control mode
    int choice = 3;
    for (int i = 0; i < 4; i++)
        if (rFps[i] && rFps[i]->isChecked()) choice = i;
    setInt(s, "vid", "frameskip", frameskipForChoice(choice));
    setInt(s, "control", "onscreen", isTicked(chkUseJoystick) ? 0 : 1);
    // 5. the loop and the frame pacer follow the stored frame rate
    const int steps = stepsForFrameskip(getInt(s, "vid", "frameskip", 1));
    setStepsPerFrame(steps);
    const bool capped = frameCapEnabled();
    initFrameLimiter(60.0 / steps);
    setFrameCapEnabled(capped);
    // 6. volumes
    applyVolumes(effects, music);
    // 7. screens that cache settings
    for (const char *reader : kSettingsReaders)
        if (GameState *state = findState(reader)) state->readSettings();
    // 8. written now, not only when the game closes
    if (saveSettings()) leaveScreen();
}

bool OptionsState::saveSettings()
{
    if (save(settings(), configFile(kSettingsFile).c_str())) return true;
    logError("Options: the settings were not written");
    // Without a message panel the failure is only logged and the screen is still left.
    if (!diskMessage.panel) return true;
    diskMessage.title->setText(lookupTag("SETTINGS_NOT_SAVED"));
    diskMessage.text->setText(lookupTag(lastDiskFailureTag()));
    setOverlay(diskMessage.panel);
    setOverlayActive(true);
    diskMessage.panel->show();
    return false;
}

void OptionsState::cancel()
{
    // Only the volumes were applied live, so only they need undoing; nothing else was written.
    applyVolumes(entryEffects_, entryMusic_);
    // Putting the volumes back must not add keys the settings did not have.
    if (!hadEffectsKey_) removeEntry(settings(), "sound", "effects");
    if (!hadMusicKey_) removeEntry(settings(), "sound", "music");
    leaveScreen();
}

void OptionsState::leaveScreen()
{
    const char *next = getText(params(), kStateOptions, "nextState", "");
    const int direction = getInt(params(), kStateOptions, "backDir", kSlideFromLeft);
    // An empty or unknown nextState is logged and falls back to the main menu.
    if (!findState(next)) {
        logError("Options: no screen \"%s\" to return to", next);
        next = kStateMainMenu;
    }
    switchTo(next, direction);
}

void OptionsState::draw()
{
    setBlendMode(Opaque);
    drawQuad(nullptr, 0, 0, 800, 480, &kBackdrop, 1);
    setBlendMode(Alpha);
}

void OptionsState::onGuiEvent(const GuiEvent &event)
{
    if (!event.sender) return;
    // Checked before OK and Cancel: while the message shows, its button closes it and leaves the
    // screen.
    if (diskMessage.panel && event.sender == diskMessage.first) {
        // The settings are in force; only the file is behind.
        setOverlayActive(false);
        diskMessage.panel->hide();
        leaveScreen();
    } else if (event.sender == btnOK)
        accept();
    else if (event.sender == btnCancel)
        cancel();
}
