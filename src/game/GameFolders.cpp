/*
 * Chooses the game's folders at start-up. If the first archive is found beside the binary, the
 * game counts as installed: it makes private data and config folders, enters the data folder,
 * points the shipped and config prefixes at them and refreshes the campaign levels. Otherwise
 * nothing changes and the working folder holds everything. chooseGameFolders changes the working
 * folder, so it has to run before anything opens files by relative name.
 */
#include "GameFolders.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "util/Log.h"
#include "util/UserFolders.h"

const char *const kGameArchives[3] = {"quillo-data-1.pk7", "quillo-data-2.pk7", "quillo-arm-patch-2.pk7"};

#ifndef QUILLO_DATA_FROM_BINARY
// Relative to the binary's folder; a build can define another path.
#define QUILLO_DATA_FROM_BINARY "../share/quillo"
#endif

namespace {

const char kAppFolder[] = "quillo";
const char kDataMarker[] = "quillo-data-1.pk7";  // the first archive tells an installed tree
const char kLevelsFolder[] = "Levels";
const char kCampaignPrefix[] = "campaign";  // campaign<n>.qlv and campaign.dat

std::string gPlayerData;

}  // namespace

std::string installedGameData(const char *binaryPath)
{
    return installedDataFolder(binaryPath, QUILLO_DATA_FROM_BINARY, kDataMarker);
}

bool chooseGameFolders(const char *binaryPath)
{
    std::string shipped = installedGameData(binaryPath);
    if (shipped.empty()) return true;  // the build folder: the working folder holds everything
    std::string data = xdgFolder("XDG_DATA_HOME", ".local/share", kAppFolder);
    std::string config = xdgFolder("XDG_CONFIG_HOME", ".config", kAppFolder);
    if (data.empty() || config.empty()) {
        logError("Neither XDG_DATA_HOME/XDG_CONFIG_HOME nor HOME is set: nowhere to keep the player's files");
        return false;
    }
    if (!makePrivateFolder(data) || !makePrivateFolder(config)) return false;
    // From here on, relative names such as the Levels target below resolve inside the data folder.
    if (chdir(data.c_str()) != 0) {
        logError("Couldn't enter \"%s\": %s", data.c_str(), strerror(errno));
        return false;
    }
    setShippedFolder(shipped);
    setConfigFolder(config);
    gPlayerData = data;
    std::string shippedLevels = shipped + "/" + kLevelsFolder;
    // A failed copy is logged but not fatal; play goes on with whatever Levels already holds.
    if (refreshShippedCopies(shippedLevels, kLevelsFolder, kCampaignPrefix) < 0)
        logError("The campaign levels could not be copied from \"%s\"", shippedLevels.c_str());
    logInfo("Data from %s, player files in %s and %s", shipped.c_str(), data.c_str(), config.c_str());
    return true;
}

const std::string &playerDataFolder() { return gPlayerData; }
