// replay: plays a level headless with the game's own play state, frame by
// frame, from a plain text input script, and reports whether the level was
// completed.
//
//   replay [--data DIR] [--trace] LEVEL.qlv INPUT.txt
//
// The tileset and the other game data come from the archives in the working
// directory or in DIR; an installed replay without archives in the working
// directory reads the installed game's. The script format is described in
// README.md. The last line printed is "complete frames=N score=S stars=C/T"
// or "incomplete frames=N stars=C/T"; the exit status is 0 only when complete.
#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "GameFolders.h"
#include "ReplayScript.h"
#include "Startup.h"
#include "hl/ArchiveFS.h"
#include "hl/Input.h"
#include "hl/MainLoop.h"
#include "hl/Settings.h"
#include "hl/StateManager.h"
#include "level/GameData.h"
#include "level/Level.h"
#include "level/RTileSet.h"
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
    bool trace = false;
};

bool parseOptions(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            options.dataDir = argv[++i];
        else if (std::strcmp(argv[i], "--trace") == 0)
            options.trace = true;
        else if (!options.levelPath)
            options.levelPath = argv[i];
        else if (!options.scriptPath)
            options.scriptPath = argv[i];
        else
            return false;
    }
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

// The game-wide data the play state reads: tileset and current level.
bool prepareLevel(const char *levelPath)
{
    RTileSet *tileset = new RTileSet(nullptr, "media/tileset.xml");
    loadPendingResources();
    tileset->assignAtlasRegions();
    if (!initSpecialTiles(tileset)) return false;
    setCurrentTileSet(tileset);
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

int main(int argc, char **argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: replay [--data DIR] [--trace] LEVEL.qlv INPUT.txt\n");
        return 2;
    }
    ReplayScript script;
    std::string error;
    if (!loadReplayScript(options.scriptPath, script, error)) {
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
    switchTo(play, kSlideNone);

    // One main-loop iteration per frame: events, one logic step, the drawing
    // record (never executed: the renderer is headless).
    ReplayPlayer player(script);
    for (int frame = 1; player.applyNextFrame() && runLoopIteration(); ++frame) {
        if (options.trace) traceFrame(frame, *play);
    }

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
