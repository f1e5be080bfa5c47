#include "CampaignRun.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "StateNames.h"
#include "gui/GButton.h"
#include "app/MainLoop.h"
#include "util/Settings.h"
#include "app/StateManager.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/LocalRecords.h"
#include "level/SlotBrowserState.h"
#include "level/SlotList.h"
#include "play/PlayState.h"

bool loadCampaignList(const char *path, std::vector<CampaignStep> &steps, std::string &error)
{
    std::ifstream in(path);
    if (!in) {
        error = std::string("cannot read ") + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string level, input, extra;
        if (!(words >> level) || level[0] == '#') continue;
        if (!(words >> input) || (words >> extra)) {
            error = std::string(path) + ":" + std::to_string(number) + ": want \"LEVEL INPUT\"";
            return false;
        }
        CampaignStep step;
        step.levelPath = level;
        std::string scriptError;
        if (!loadReplayScript(input.c_str(), step.script, scriptError)) {
            error = std::string(path) + ":" + std::to_string(number) + ": " + scriptError;
            return false;
        }
        steps.push_back(std::move(step));
    }
    if (steps.empty()) error = std::string(path) + ": no levels";
    return !steps.empty();
}

namespace {

// The campaign slot whose file the game names `levelPath`; -1 for none.
int campaignSlotOf(const std::string &levelPath)
{
    for (int n = 0; n < kCampaignSlots; ++n) {
        char path[64];
        slotPath("campaign", n, path, sizeof path);
        if (levelPath == path) return n;
    }
    return -1;
}

// What the main menu does for its campaign button, then the player's choice.
bool chooseFirstLevel(SlotBrowserState *browser, int slot)
{
    setGameMode(kModeCampaign);
    setPlayTestFlag(false);
    openSlotList(campaignSlots(), kCampaignSlots, "campaign", "campaign");
    requestSlotBrowser({0, kSlideNone, campaignProgress(), kStatePlay, kStatePlay, kSlideNone, 0});
    setChooseModeFlag(true);
    switchTo(browser, kSlideNone);
    return browser->choose(slot);
}

// The next-level button of the finished level, as a tap reports it.
void pressNext(PlayState *play)
{
    GuiEvent event = {};
    event.sender = play->widgets.btnNext;
    event.kind = 1;
    if (event.sender) play->onGuiEvent(event);
}

void printResult(const CampaignStep &step, const PlayState &play)
{
    std::printf("%s %s frames=%d score=%d stars=%d/%d progress=%d\n", step.levelPath.c_str(),
                play.finished ? "complete" : "incomplete", play.frameCount, play.scoring.score,
                play.stars.collected, play.stars.starCount, campaignProgress());
}

}  // namespace

int runCampaign(std::vector<CampaignStep> &steps)
{
    initGameData();
    Level *level = new Level(0);
    setCurrentLevel(level);
    PlayState *play = new PlayState();
    SlotBrowserState *browser = new SlotBrowserState();
    registerState(play);
    registerState(browser);
    startMainLoop();
    setStepsPerFrame(1);
    setTransitionsEnabled(false);

    int failures = 0;
    const int first = campaignSlotOf(steps[0].levelPath);
    if (first < 0 || !chooseFirstLevel(browser, first)) {
        std::printf("%s cannot be chosen in the slot browser\n", steps[0].levelPath.c_str());
        return 1;
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        const char *entered = getText(params(), kParamsSlotBrowser, "path", "");
        if (currentState() != play || steps[i].levelPath != entered) {
            std::printf("%s not reached: the game went to \"%s\"\n", steps[i].levelPath.c_str(), entered);
            ++failures;
            break;
        }
        ReplayPlayer player(steps[i].script);
        while (player.applyNextFrame() && runLoopIteration()) {
        }
        printResult(steps[i], *play);
        if (!play->finished) {
            ++failures;
            break;
        }
        if (i + 1 < steps.size()) pressNext(play);
    }
    std::printf("campaign progress=%d/%d\n", campaignProgress(), kCampaignSlots);
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}
