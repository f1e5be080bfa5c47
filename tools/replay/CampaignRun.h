// Plays the campaign in one process the way a player goes through it: the
// first level must be open to choose, every further one must be the next
// slot, opened by finishing the one before. The game's local records
// (scores, progress) live in the working directory.
#pragma once

#include <string>
#include <vector>

#include "ReplayScript.h"

// One level of the list: its slot file as the game names it
// ("Levels/campaign<n>.qlv") and the input that plays it.
struct CampaignStep {
    std::string levelPath;
    ReplayScript script;
};

// Reads "LEVEL INPUT" lines (blank lines and '#' comments skipped); input
// paths are read at once, relative to the current directory. False with a
// message naming the line on errors.
bool loadCampaignList(const char *path, std::vector<CampaignStep> &steps, std::string &error);

// Plays the steps in order; prints one result line per level and a last
// line with the campaign progress. The tileset must be current. Returns 0
// when every level was completed and each opened the next.
int runCampaign(std::vector<CampaignStep> &steps);
