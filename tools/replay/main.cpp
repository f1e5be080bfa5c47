// replay: plays a level with the game's play logic alone (no window, no
// sound), frame by frame, from a plain text input script, and reports
// whether the level was completed.
//
//   replay [--data DIR | --tileset FILE] [--trace] LEVEL.qlv INPUT.txt
//   replay [--data DIR] --campaign RECORDS LIST.txt
//   replay [--data DIR] --route LEVEL.qlv INPUT.txt
//   replay [--data DIR] --bot SOURCE.txt [--runs N] [--seed S] LEVEL.qlv
//   replay [--data DIR] [--to-file OUT.qrp] LEVEL.qlv INPUT.txt
//   replay [--data DIR] --from-file IN.qrp [--to-file OUT.qrp] LEVEL.qlv
//   replay [--data DIR] --check IN.qrp LEVEL.qlv
//   replay --to-script IN.qrp OUT.txt
//
// The tileset comes from the archives in the working directory or in DIR,
// or from a plain descriptor with --tileset; an installed replay without
// archives in the working directory reads the installed game's. The script
// format is described in README.md. The last line printed is
// "complete frames=N score=S stars=C/T" or "incomplete frames=N stars=C/T";
// the exit status is 0 only when complete. With --campaign the levels of
// LIST.txt are played in a row, each unlocked by the one before, with the
// local records in RECORDS. --route prints the waypoints of a script's run
// for the level source; --bot lets the player bot follow the route of
// SOURCE.txt N times. --to-file writes the run as a replay file,
// --from-file plays one instead of a script, --check re-runs one through
// checkRun as the server does, and --to-script writes one back as a script.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CampaignRun.h"
#include "GameFolders.h"
#include "PlayerBot.h"
#include "ReplayScript.h"
#include "ReplayText.h"
#include "ScriptInput.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/RTileSet.h"
#include "level/SpecialTiles.h"
#include "level/TileMap.h"
#include "play/PlaySim.h"
#include "play/ReplayFile.h"
#include "play/RunCheck.h"
#include "util/ArchiveFS.h"
#include "util/FileUtil.h"
#include "util/UserFolders.h"

namespace {

struct Options {
    const char *dataDir = nullptr;
    const char *tilesetPath = nullptr;
    const char *levelPath = nullptr;
    const char *scriptPath = nullptr;
    const char *recordsDir = nullptr;  // --campaign: the game's working folder
    const char *botSource = nullptr;   // --bot: level source with the route
    int runs = 50;
    int reaction = 12, lateFrames = 4;  // --bot: reaction delay and timing jitter, frames
    float spread = 0.06f;               // --bot: strength jitter
    unsigned seed = 1;
    bool trace = false;
    bool route = false;
    const char *toFile = nullptr;     // --to-file: the run written as a replay file
    const char *fromFile = nullptr;   // --from-file: a replay file played instead of a script
    const char *checkFile = nullptr;  // --check: a replay file re-run through checkRun
    const char *toScript = nullptr;   // --to-script: a replay file written back as a script
};

bool parseOptions(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            options.dataDir = argv[++i];
        else if (std::strcmp(argv[i], "--tileset") == 0 && i + 1 < argc)
            options.tilesetPath = argv[++i];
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
        else if (std::strcmp(argv[i], "--to-file") == 0 && i + 1 < argc)
            options.toFile = argv[++i];
        else if (std::strcmp(argv[i], "--from-file") == 0 && i + 1 < argc)
            options.fromFile = argv[++i];
        else if (std::strcmp(argv[i], "--check") == 0 && i + 1 < argc)
            options.checkFile = argv[++i];
        else if (std::strcmp(argv[i], "--to-script") == 0 && i + 1 < argc)
            options.toScript = argv[++i];
        else if (!options.levelPath)
            options.levelPath = argv[i];
        else if (!options.scriptPath)
            options.scriptPath = argv[i];
        else
            return false;
    }
    const bool replayFile = options.fromFile || options.checkFile || options.toScript;
    if (replayFile && (options.recordsDir || options.botSource || options.route)) return false;
    if (options.toFile && (options.recordsDir || options.botSource || options.checkFile || options.toScript))
        return false;
    // --to-script's second word (the script to write) lands in levelPath.
    if (options.toScript) return options.levelPath && !options.scriptPath && !options.fromFile && !options.checkFile;
    if (options.fromFile || options.checkFile)
        return options.levelPath && !options.scriptPath && !(options.fromFile && options.checkFile);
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
    for (const char *archive : kGameArchives) {
        std::string path = dataDir ? std::string(dataDir) + "/" + archive : shippedFile(archive);
        ArchiveFS::mount(path.c_str());
    }
}

// The tileset from a plain descriptor, or else from the mounted archives.
RTileSet *loadTileSet(const char *path)
{
    std::unique_ptr<RTileSet> tileset(path ? new RTileSet() : new RTileSet(nullptr, "media/tileset.xml"));
    if (path && !tileset->loadFromFile(path)) return nullptr;
    if (tileset->tileCount() == 0 || !initSpecialTiles(tileset.get())) return nullptr;
    setCurrentTileSet(tileset.get());
    return tileset.release();
}

// One line per frame for writing scripts: ball position and velocity,
// rewind mode, stars and score.
void traceFrame(int frame, const PlaySim &sim)
{
    std::printf("frame %d live=%d pos=%.1f,%.1f vel=%.2f,%.2f cell=%d,%d rewind=%d charge=%.2f stars=%d/%d score=%d\n",
                frame, sim.frameCount, sim.ball.x, sim.ball.y, sim.ball.velocity[0], sim.ball.velocity[1],
                sim.ball.cell[0], sim.ball.cell[1], sim.rewindMode, sim.controls.jumpCharge, sim.stars.collected,
                sim.stars.starCount, sim.scoring.score);
}

int printResult(const RunResult &result)
{
    std::fflush(stdout);
    if (result.finished) {
        std::printf("complete frames=%d score=%d stars=%d/%d\n", result.frames, result.score, result.stars,
                    result.starCount);
        return 0;
    }
    std::printf("incomplete frames=%d stars=%d/%d\n", result.frames, result.stars, result.starCount);
    return 1;
}

int printResult(const PlaySim &sim)
{
    RunResult result;
    result.finished = sim.finished;
    result.frames = sim.frameCount;
    result.stars = sim.stars.collected;
    result.starCount = sim.stars.starCount;
    result.score = sim.scoring.score;
    return printResult(result);
}

// The replay file written back as an input script.
int toScriptMain(const Options &options)
{
    Replay replay;
    std::string text, error;
    if (!loadReplay(options.toScript, replay)) return 2;
    if (!replayToScript(replay, text, error)) {
        std::fprintf(stderr, "replay: %s: %s\n", options.toScript, error.c_str());
        return 2;
    }
    return writeFileAtomic(options.levelPath, text.data(), text.size()) ? 0 : 2;
}

// The run as the server checks it: the play logic alone through checkRun.
int checkMain(const Level &level, const RTileSet &tileset, const Replay &replay)
{
    RunResult result;
    if (!checkRun(level, tileset, replay, kMaxReplayFrames, &result)) {
        std::fprintf(stderr, "replay: the run was not made on this level with this play logic\n");
        return 2;
    }
    return printResult(result);
}

// The inputs played, up to the frame that finished the level, as a replay file.
bool writeRun(const char *path, const Level &level, const PlaySetup &setup, const std::vector<PlayInput> &inputs,
              size_t frames)
{
    Replay replay;
    replay.levelChecksum = playedLevelChecksum(level);
    replay.logicVersion = kLogicVersion;
    replay.frameRate = kLogicFrameRate;
    replay.flags = setup.flags;
    replay.sensitivity = setup.sensitivity;
    replay.frames.assign(inputs.begin(), inputs.begin() + frames);
    return saveReplay(path, replay);
}

// The bot's runs, one line each, then the share that finished with every
// star (finishing needs them all).
int botMain(const Options &options, PlaySim &sim, const BotRoute &route)
{
    BotSettings settings;
    settings.trace = options.trace;
    settings.reactionFrames = options.reaction;
    settings.timingJitter = options.lateFrames;
    settings.strengthJitter = options.spread;
    int finished = 0;
    for (int run = 0; run < options.runs; ++run) {
        const unsigned seed = options.seed + (unsigned)run;
        const bool done = runBot(sim, route, settings, seed);
        finished += done ? 1 : 0;
        std::printf("run %d seed %u %s frames=%d stars=%d/%d\n", run + 1, seed, done ? "complete" : "incomplete",
                    sim.frameCount, sim.stars.collected, sim.stars.starCount);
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
    mountData(data);
    std::free(data);
    if (!loadTileSet(options.tilesetPath)) return 2;
    return runCampaign(steps);
}

}  // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: replay [--data DIR | --tileset FILE] [--trace] [--route] LEVEL.qlv INPUT.txt\n"
                             "       replay [--data DIR] --campaign RECORDS LIST.txt\n"
                             "       replay [--data DIR] --bot SOURCE.txt [--runs N] [--seed S] LEVEL.qlv\n"
                             "       replay [--data DIR] [--to-file OUT.qrp] LEVEL.qlv INPUT.txt\n"
                             "       replay [--data DIR] --from-file IN.qrp [--to-file OUT.qrp] LEVEL.qlv\n"
                             "       replay [--data DIR] --check IN.qrp LEVEL.qlv\n"
                             "       replay --to-script IN.qrp OUT.txt\n");
        return 2;
    }
    if (options.recordsDir) return campaignMain(options);
    if (options.toScript) return toScriptMain(options);
    ReplayScript script;
    BotRoute route;
    Replay file;
    std::vector<PlayInput> inputs;
    std::string error;
    const char *replayPath = options.fromFile ? options.fromFile : options.checkFile;
    if (replayPath) {
        if (!loadReplay(replayPath, file)) {
            std::fprintf(stderr, "replay: cannot read the replay file %s\n", replayPath);
            return 2;
        }
        inputs = file.frames;
    } else if (options.botSource
                   ? !loadBotRoute(options.botSource, route, error)
                   : !loadReplayScript(options.scriptPath, script, error) || !scriptToInputs(script, inputs, error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        return 2;
    }
    if (!options.tilesetPath) mountData(options.dataDir);
    RTileSet *tileset = loadTileSet(options.tilesetPath);
    std::unique_ptr<Level> level(tileset ? new Level(0) : nullptr);
    if (!level || !level->loadLevel(options.levelPath)) {
        std::fprintf(stderr, "replay: cannot load level %s\n", options.levelPath);
        return 2;
    }
    if (options.checkFile) return checkMain(*level, *tileset, file);
    std::unique_ptr<PlaySim> sim(new PlaySim());
    std::unique_ptr<PlayGrid> grid(new PlayGrid());
    fillLevelGrid(*grid, *level, *tileset);
    PlaySetup setup;
    if (script.usesJoystick) setup.flags |= kReplayJoystick;
    if (options.fromFile) {
        setup.flags = file.flags;
        setup.sensitivity = file.sensitivity;
    }
    sim->load(*grid, setup);
    if (options.botSource) return botMain(options, *sim, route);

    RouteRecorder recorder;
    size_t played = inputs.size();  // frames until the finish, if it comes
    for (size_t i = 0; i < inputs.size(); ++i) {
        recorder.beforeFrame(*sim);
        sim->step(inputs[i]);
        sim->events.clear();
        recorder.afterFrame(*sim, inputs[i]);
        if (options.trace) traceFrame((int)i + 1, *sim);
        if (sim->finished && played == inputs.size()) played = i + 1;
    }
    if (options.route) std::fputs(formatRouteLines(recorder.route).c_str(), stdout);
    if (options.toFile && !writeRun(options.toFile, *level, setup, inputs, played)) return 2;
    return printResult(*sim);
}
