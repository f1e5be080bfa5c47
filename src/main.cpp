// Quillo's entry point: start-up in its fixed order, the main loop, shutdown.
// Command-line arguments are not used; the binary's own path tells an
// installed game from one run in its build folder.
#include "GameFolders.h"
#include "Startup.h"
#include "app/MainLoop.h"
#include "util/Log.h"
#include "util/UserFolders.h"

int main()
{
    if (!chooseGameFolders(runningBinaryPath().c_str())) return 1;
    mountGameArchives();
    if (!initSystem("Quillo")) {
        // Every later step draws through a window that does not exist.
        logError("No video: Quillo cannot start (is an X display available?)");
        shutdownSystem();
        return 1;
    }
    stretchLogicalScreen();
    loadLanguages();
    fadeInLoadingCaption();
    hideSystemPointer();
    if (!createGameStates()) {
        shutdownSystem();
        return 1;
    }
    loadSharedSounds();
    prepareStates();
    fadeOutLoadingCaption();
    logInfo("Start-up complete");
    runMainLoop();
    shutdownSystem();
    return 0;
}
