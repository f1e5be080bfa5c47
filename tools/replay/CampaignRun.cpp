/*
 * Reads a campaign list of level and input pairs and plays them in order with the game's
 * simulation, gated by the campaign progress from the game's local records. loadCampaignList turns
 * each list line into a CampaignStep with its script already loaded. runCampaign loads the
 * records, checks that each step's slot is open, plays it on one Level and PlaySim reused for
 * every step, and records each finish so that progress advances. The run stops at the first level
 * that is not open, does not load, or is not finished.
 */
#include "CampaignRun.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "ScriptInput.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/LocalRecords.h"
#include "play/PlaySim.h"
#include "play/ReplayFile.h"

bool loadCampaignList(const char *path, std::vector<CampaignStep> &steps, std::string &error)
{
    std::ifstream in(path);
    if (!in) {
        error = std::string("cannot read ") + path;
        return false;
    }
    std::string line;
    // number counts every line, blank and comment lines too, so error messages match the file's
    // line numbers.
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string level, input, extra;
        // Blank lines fail the first read, and lines whose first word starts with '#' are skipped.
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

const int kCampaignLevels = 30;

// The campaign slot of a level file the game names "Levels/campaign<n>.qlv"; -1 for none.
int campaignSlotOf(const std::string &levelPath)
{
    int slot = -1;
    char rest = 0;
    // The rebuilt name must equal the path exactly, which rejects signs, leading zeros and
    // trailing text. For example, "Levels/campaign07.qlv" scans slot 7 but rebuilds as
    // "Levels/campaign7.qlv", so it gives -1.
    if (std::sscanf(levelPath.c_str(), "Levels/campaign%d.ql%c", &slot, &rest) != 2 || rest != 'v') return -1;
    return slot >= 0 && slot < kCampaignLevels && levelPath == "Levels/campaign" + std::to_string(slot) + ".qlv" ? slot
                                                                                                                 : -1;
}

void printResult(const CampaignStep &step, const PlaySim &sim)
{
    std::printf("%s %s frames=%d score=%d stars=%d/%d progress=%d\n", step.levelPath.c_str(),
                sim.finished ? "complete" : "incomplete", sim.frameCount, sim.scoring.score, sim.stars.collected,
                sim.stars.starCount, campaignProgress());
}

// Plays one level from its file; false when it does not load.
bool playLevel(const CampaignStep &step, Level &level, PlaySim &sim)
{
    std::vector<PlayInput> inputs;
    std::string error;
    // A level that loads but whose script fails to convert also counts as not loading.
    if (!level.loadLevel(step.levelPath.c_str()) || !scriptToInputs(step.script, inputs, error)) return false;
    std::unique_ptr<PlayGrid> grid(new PlayGrid());
    fillLevelGrid(*grid, level, *currentTileSet());
    PlaySetup setup;
    if (step.script.usesJoystick) setup.flags |= kReplayJoystick;
    sim.load(*grid, setup);
    for (const PlayInput &input : inputs) {
        sim.step(input);
        // Events are discarded after every step.
        sim.events.clear();
    }
    return true;
}

}  // namespace

int runCampaign(std::vector<CampaignStep> &steps)
{
    // The records and progress must be loaded before the first slot check, which reads
    // campaignProgress().
    loadLocalRecords();
    updateCampaignProgress();
    std::unique_ptr<Level> level(new Level(0));
    std::unique_ptr<PlaySim> sim(new PlaySim());
    int failures = 0;
    int previous = -1;
    for (size_t i = 0; i < steps.size(); ++i) {
        const int slot = campaignSlotOf(steps[i].levelPath);
        // The first level is chosen among the open ones; each further one
        // is the slot after the level just finished.
        const bool open = slot >= 0 && slot <= campaignProgress() && (i == 0 || slot == previous + 1);
        if (!open) {
            std::printf("%s not reached: progress is %d\n", steps[i].levelPath.c_str(), campaignProgress());
            ++failures;
            break;
        }
        if (!playLevel(steps[i], *level, *sim)) {
            std::printf("%s does not load\n", steps[i].levelPath.c_str());
            ++failures;
            break;
        }
        if (sim->finished) {
            // The finish is recorded before printResult, so the printed progress already includes
            // this level.
            recordFinish(level->levelId, sim->scoring.score);
            updateCampaignProgress();
        }
        printResult(steps[i], *sim);
        if (!sim->finished) {
            ++failures;
            break;
        }
        previous = slot;
    }
    std::printf("campaign progress=%d/%d\n", campaignProgress(), kCampaignLevels);
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}
