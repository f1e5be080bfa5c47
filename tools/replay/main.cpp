// replay: plays a level headless with the game's own play state, frame by
// frame, from a plain text input script, and reports whether the level was
// completed.
//
//   replay [--data DIR] [--trace] LEVEL.qlv INPUT.txt
//   replay [--data DIR] --campaign RECORDS LIST.txt
//   replay [--data DIR] --route LEVEL.qlv INPUT.txt
//   replay [--data DIR] --bot SOURCE.txt [--runs N] [--seed S] LEVEL.qlv
//
// The tileset and the other game data come from the archives in the working
// directory or in DIR; an installed replay without archives in the working
// directory reads the installed game's. The script format is described in
// README.md. The last line printed is "complete frames=N score=S stars=C/T"
// or "incomplete frames=N stars=C/T"; the exit status is 0 only when complete.
// With --campaign the levels of LIST.txt are played in a row through the
// slot browser and the next-level button, with the local records in RECORDS.
// --route prints the waypoints of a script's run for the level source;
// --bot lets the player bot follow the route of SOURCE.txt N times.
#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CampaignRun.h"
#include "GameFolders.h"
#include "PlayerBot.h"
#include "ReplayScript.h"
#include "Startup.h"
#include "util/ArchiveFS.h"
#include "platform/Input.h"
#include "app/MainLoop.h"
#include "util/Settings.h"
#include "app/StateManager.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/RTileSet.h"
#include "level/TileTextures.h"
#include "level/SpecialTiles.h"
#include "play/PlayState.h"
#include "render/Renderer.h"
#include "render/ResourceQueue.h"
#include "util/Log.h"
#include "util/UserFolders.h"

namespace {

struct Options {
    const char *dataDir = nullptr;
    const char *levelPath = nullptr;
    const char *scriptPath = nullptr;
    const char *recordsDir = nullptr;   // --campaign: the game's working folder
    const char *botSource = nullptr;    // --bot: level source with the route
    int runs = 50;
    int reaction = 12, lateFrames = 4;   // --bot: reaction delay and timing jitter, frames
    float spread = 0.06f;                // --bot: strength jitter
    unsigned seed = 1;
    bool trace = false;
    bool route = false;
};

bool parseOptions(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            options.dataDir = argv[++i];
        else if (std::strcmp(argv[i], "--trace") == 0)
            options.trace = true;
        else if (std::strcmp(argv[i], "--campaign") == 0 && i + 1 < argc)
            options.recordsDir = argv[++i];
        else if (std::strcmp(argv[i], "--route") == 0)
            options.route = true;
        else if (std::strcmp(argv[i], "--bot") == 0 && i + 1 < argc)
            options.botSource = argv[++i];
        else if (std::strcmp(argv[i], "--reaction") == 0 && i + 1 < argc)
            options.reaction = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--late") == 0 && i + 1 < argc)
            options.lateFrames = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--spread") == 0 && i + 1 < argc)
            options.spread = (float)std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            options.runs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            options.seed = (unsigned)std::strtoul(argv[++i], nullptr, 10);
        else if (!options.levelPath)
            options.levelPath = argv[i];
        else if (!options.scriptPath)
            options.scriptPath = argv[i];
        else
            return false;
    }
    if (options.recordsDir) return options.levelPath && !options.scriptPath && !options.trace;
    if (options.botSource) return options.levelPath && !options.scriptPath && options.runs > 0 && !options.route;
    return options.levelPath && options.scriptPath;
}

void mountData(const char *dataDir)
{
    // An installed replay without archives in the working folder reads the
    // installed game's.
    std::string installed = installedGameData(runningBinaryPath().c_str());
    struct stat st;
    if (!dataDir && !installed.empty() && stat(kGameArchives[0], &st) != 0) dataDir = installed.c_str();
    if (!dataDir) {
        mountGameArchives();
        return;
    }
    for (const char *archive : kGameArchives) {
        std::string path = std::string(dataDir) + "/" + archive;
        ArchiveFS::mount(path.c_str());
    }
}

bool prepareTileSet()
{
    RTileSet *tileset = new RTileSet(nullptr, "media/tileset.xml");
    queueTileAtlas(tileset);
    loadPendingResources();
    assignTileTextures();
    if (!initSpecialTiles(tileset)) return false;
    setCurrentTileSet(tileset);
    return true;
}

// The game-wide data the play state reads: tileset and current level.
bool prepareLevel(const char *levelPath)
{
    if (!prepareTileSet()) return false;
    Level *level = new Level(0);
    setCurrentLevel(level);
    if (!level->loadLevel(levelPath)) {
        std::fprintf(stderr, "replay: cannot load level %s\n", levelPath);
        return false;
    }
    // The level in memory is played as it is: no slot file is read again and
    // no local record is written.
    setPlayTestFlag(true);
    return true;
}

// Replays run with the default settings, uncapped, one logic step per frame
// and no slides between screens, whatever settings.ini holds.
void prepareSettings()
{
    SettingsStore &store = settings();
    clearStore(store);
    setInt(store, "vid", "uncapped", 1);
    setInt(store, "vid", "transitions", 0);
}

// One line per frame for writing scripts: ball position and velocity,
// rewind mode, stars and score.
void traceFrame(int frame, const PlayState &play)
{
    std::printf("frame %d live=%d pos=%.1f,%.1f vel=%.2f,%.2f cell=%d,%d rewind=%d charge=%.2f stars=%d/%d score=%d\n",
                frame, play.frameCount, play.ball.x, play.ball.y, play.ball.velocity[0], play.ball.velocity[1],
                play.ball.cell[0], play.ball.cell[1], play.rewindMode, play.controls.jumpCharge,
                play.stars.collected, play.stars.starCount, play.scoring.score);
}

}  // namespace

// The bot's runs, one line each, then the share that finished with every
// star (finishing needs them all).
int botMain(const Options &options, PlayState &play, const BotRoute &route)
{
    BotSettings settings;
    settings.trace = options.trace;
    settings.reactionFrames = options.reaction;
    settings.timingJitter = options.lateFrames;
    settings.strengthJitter = options.spread;
    int finished = 0;
    for (int run = 0; run < options.runs; ++run) {
        const unsigned seed = options.seed + (unsigned)run;
        const bool done = runBot(play, route, settings, seed);
        finished += done ? 1 : 0;
        std::printf("run %d seed %u %s frames=%d stars=%d/%d\n", run + 1, seed, done ? "complete" : "incomplete",
                    play.frameCount, play.stars.collected, play.stars.starCount);
    }
    std::printf("bot runs=%d allstars=%d share=%d%%\n", options.runs, finished, finished * 100 / options.runs);
    return 0;
}

// The campaign in one process; the data folder is taken before changing
// into the records folder.
int campaignMain(const Options &options)
{
    std::vector<CampaignStep> steps;
    std::string error;
    if (!loadCampaignList(options.levelPath, steps, error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        return 2;
    }
    char *data = realpath(options.dataDir ? options.dataDir : ".", nullptr);
    if (!data || chdir(options.recordsDir) != 0) {
        std::fprintf(stderr, "replay: cannot use the records folder %s\n", options.recordsDir);
        std::free(data);
        return 2;
    }
    setRendererHeadless(true);
    mountData(data);
    std::free(data);
    prepareSettings();
    initInput(800, 480);
    for (const CampaignStep &step : steps)
        if (step.script.usesJoystick) makeScriptJoystick();
    initStateManager();
    if (!prepareTileSet()) return 2;
    return runCampaign(steps);
}

int main(int argc, char **argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: replay [--data DIR] [--trace] [--route] LEVEL.qlv INPUT.txt\n"
                             "       replay [--data DIR] --campaign RECORDS LIST.txt\n"
                             "       replay [--data DIR] --bot SOURCE.txt [--runs N] [--seed S] LEVEL.qlv\n");
        return 2;
    }
    if (options.recordsDir) return campaignMain(options);
    ReplayScript script;
    BotRoute route;
    std::string error;
    if (options.botSource ? !loadBotRoute(options.botSource, route, error)
                          : !loadReplayScript(options.scriptPath, script, error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        return 2;
    }
    setRendererHeadless(true);
    mountData(options.dataDir);
    prepareSettings();
    initInput(800, 480);
    if (script.usesJoystick) makeScriptJoystick();
    initStateManager();
    if (!prepareLevel(options.levelPath)) return 2;

    PlayState *play = new PlayState();
    registerState(play);
    startMainLoop();
    setStepsPerFrame(1);
    setTransitionsEnabled(false);
    if (options.botSource) return botMain(options, *play, route);
    switchTo(play, kSlideNone);

    // One main-loop iteration per frame: events, one logic step, the drawing
    // record (never executed: the renderer is headless).
    ReplayPlayer player(script);
    RouteRecorder recorder;
    for (int frame = 1;; ++frame) {
        recorder.beforeFrame(*play, player);
        if (!player.applyNextFrame() || !runLoopIteration()) break;
        recorder.afterFrame(*play, player);
        if (options.trace) traceFrame(frame, *play);
    }
    if (options.route) std::fputs(formatRouteLines(recorder.route).c_str(), stdout);

    const int frames = play->frameCount;
    const int collected = play->stars.collected, total = play->stars.starCount;
    std::fflush(stdout);
    if (play->finished) {
        std::printf("complete frames=%d score=%d stars=%d/%d\n", frames, play->scoring.score, collected, total);
        return 0;
    }
    std::printf("incomplete frames=%d stars=%d/%d\n", frames, collected, total);
    return 1;
}
