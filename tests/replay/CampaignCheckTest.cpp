// The campaign's solution runs check the same in this build (sanitizers,
// no optimisation) as in the release build: the release replay tool plays
// each solution into a replay file and prints its result, and checkRun,
// compiled here, gives the same result from the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TestUtil.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/RTileSet.h"
#include "level/SpecialTiles.h"
#include "play/ReplayFile.h"
#include "play/RunCheck.h"

namespace {

const int kCampaignLevels = 30;

// The last line a command prints.
std::string lastLine(const std::string &command)
{
    FILE *pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return "";
    std::string line, last;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            last = line;
            line.clear();
        }
    }
    pclose(pipe);
    return line.empty() ? last : line;
}

// The result as the replay tool prints it.
std::string resultLine(const RunResult &r)
{
    if (r.finished)
        return "complete frames=" + std::to_string(r.frames) + " score=" + std::to_string(r.score) +
               " stars=" + std::to_string(r.stars) + "/" + std::to_string(r.starCount);
    return "incomplete frames=" + std::to_string(r.frames) + " stars=" + std::to_string(r.stars) + "/" +
           std::to_string(r.starCount);
}

}  // namespace

TEST(CampaignCheck, SolutionRunsCheckHereAsTheReleaseToolPlaysThem)
{
    const std::string tiles = sourcePath("assets/tileset.xml");
    RTileSet tileset;
    ASSERT_TRUE(tileset.loadFromFile(tiles.c_str()));
    ASSERT_TRUE(initSpecialTiles(&tileset));
    setCurrentTileSet(&tileset);
    for (int n = 0; n < kCampaignLevels; ++n) {
        const std::string name = "campaign" + std::to_string(n);
        const std::string level = dataPath("Levels/" + name + ".qlv"), file = name + ".qrp";
        const std::string released = lastLine(toolPath("replay") + " --tileset " + tiles + " --to-file " + file + " " +
                                              level + " " + sourcePath("assets/levels/" + name + ".solution.txt"));
        ASSERT_EQ(0u, released.find("complete ")) << name << ": " << released;
        Replay replay;
        Level played(0);
        RunResult result;
        ASSERT_TRUE(loadReplay(file.c_str(), replay)) << name;
        ASSERT_TRUE(played.loadLevel(level.c_str())) << name;
        ASSERT_TRUE(checkRun(played, tileset, replay, kMaxReplayFrames, &result)) << name;
        EXPECT_EQ(released, resultLine(result)) << name;
    }
}
