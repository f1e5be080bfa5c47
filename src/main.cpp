// Quillo's entry point: start-up in its fixed order, the main loop, shutdown.
// Command-line arguments are not used.
#include "Startup.h"
#include "hl/MainLoop.h"
#include "util/Log.h"

int main()
{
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
