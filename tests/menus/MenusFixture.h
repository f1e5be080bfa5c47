// Shared set-up of the menu screen tests: a headless state manager with
// transitions off, empty settings and parameters, stand-in screens under the
// names the menus switch to, and log capture.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StateNames.h"
#include "TestEngine.h"
#include "TestUtil.h"
#include "app/GameState.h"
#include "app/StateManager.h"
#include "gui/GenericElement.h"
#include "gui/GuiSkin.h"
#include "platform/Input.h"
#include "platform/SoundManager.h"
#include "render/Renderer.h"
#include "util/ArchiveFS.h"
#include "util/Language.h"
#include "util/Log.h"
#include "util/Settings.h"

// A stand-in screen that counts its visits and keeps what its
// readSettings() saw in the settings.
class StubState : public GameState {
public:
    explicit StubState(const char *stateName) : name_(stateName) {}
    const char *name() const override { return name_.c_str(); }
    void enter() override { enters++; }
    void readSettings() override
    {
        reads++;
        seenFrameskip = getInt(settings(), "vid", "frameskip", -1);
        seenLanguage = currentLanguage();
    }
    int enters = 0;
    int reads = 0;
    int seenFrameskip = -1;
    int seenLanguage = -1;

private:
    std::string name_;
};

// Two tiny language tables: "PLAY" and "PLAY!" in English (0) and Serbian (1).
inline void loadTestLanguages()
{
    writeFile("lang-en.txt", "[Language]\nPLAY=Play\nPLAY!=Pick a level\nCHOOSE=Choose\nEMPTY_SLOT=- empty -\n");
    writeFile("lang-sr.txt", "[Language]\nPLAY=Igraj\nPLAY!=Izaberi nivo\nCHOOSE=Izaberi\nEMPTY_SLOT=- prazno -\n");
    resetLanguages();
    loadLanguage("lang-en.txt", 0);
    loadLanguage("lang-sr.txt", 1);
    setLanguage(0);
}

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initStateManager();
        setTransitionsEnabled(false);
        clearStore(settings());
        clearStore(params());
        setBlocked(false);
        resetLanguages();
        for (const char *n : {kStateMainMenu, kStatePlay, kStateEditor, kStateSlotBrowser, kStateOptions, kStateAbout,
                              kStateLogin, kStateOnlineBrowser})
            stubs_.emplace_back(new StubState(n));
    }
    void TearDown() override
    {
        shutdownStateManager();
        resetLanguages();
        setBlocked(false);
    }

    // Registers `screen` (before the stand-ins, so it wins its name), the
    // stand-ins, initialises everything and makes `screen` current.
    void start(GameState *screen)
    {
        registerState(screen);
        for (auto &s : stubs_) registerState(s.get());
        loadAllStates();
        refreshAllTexts();
        switchTo(screen, kSlideNone);
    }

    StubState *stub(const char *name)
    {
        for (auto &s : stubs_)
            if (s->name() == std::string(name)) return s.get();
        return nullptr;
    }

    const char *currentName() { return currentState() ? currentState()->name() : ""; }

    std::vector<std::unique_ptr<StubState>> stubs_;
};

// The menu tests against the generated game archives: mounted, the renderer
// recording only, the skin and both shipped languages loaded. Skipped when
// the release build's data is not there.
class ShippedDataTest : public MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        for (const char *a : kShippedArchives)
            if (!fileThere(dataPath(a))) GTEST_SKIP() << "generated data not built: " << dataPath(a);
        for (const char *a : kShippedArchives) ASSERT_TRUE(ArchiveFS::mount(dataPath(a).c_str())) << a;
        setRendererHeadless(true);
        resetGuiSkin();
        loadGuiSkin();
        loadLanguage("media/language-tags-en.txt", 0);
        loadLanguage("media/language-tags-sr.txt", 1);
    }
    void TearDown() override
    {
        resetGuiSkin();
        ArchiveFS::unmountAll();
        MenusTest::TearDown();
    }

    static constexpr const char *kShippedArchives[3] = {"quillo-data-1.pk7", "quillo-data-2.pk7",
                                                        "quillo-arm-patch-2.pk7"};

private:
    static bool fileThere(const std::string &path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
};
