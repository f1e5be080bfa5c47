/*
 * Puts the renderer on the video window and keeps it following that window. initDisplay installs
 * followSurface before initVideo, so a failed set-up's kSurfaceLost already reaches it and leaves
 * the renderer headless. On success attachRenderer builds the main 800 x 480 viewport, the alpha
 * blend and the pointer mapping. Later resizes come back through followSurface.
 */
#include "render/Display.h"

#include "platform/Input.h"
#include "platform/Video.h"
#include "render/Renderer.h"

namespace {

const float kLogicalWidth = 800.0f;
const float kLogicalHeight = 480.0f;

Viewport gMainViewport;  // the viewport the set-up creates

// Pointer positions arrive in window pixels; screens work in logical units.
void windowToLogical(int *x, int *y) { screenToLogical(currentViewport(), x, y); }

void followSurface(SurfaceChange change, int width, int height)
{
    if (change == kSurfaceLost) {
        forgetViewports();
        setRendererHeadless(true);
        return;
    }
    setRendererWindowSize(width, height);
    // Cached GL state is dropped so the next draw sets it again.
    forgetGLState();
    for (int i = 0; i < viewportCount(); ++i) onWindowResized(viewportAt(i), width, height);
}

void attachRenderer()
{
    setRendererHeadless(false);
    initRenderer();
    setRendererWindowSize(windowWidth(), windowHeight());
    Viewport *viewport = &gMainViewport;
    initViewport(viewport);
    setCurrentViewport(viewport);
    setLogicalSize(viewport, kLogicalWidth, kLogicalHeight);
    setResizeBehaviour(viewport, 0);
    applyViewport(viewport);
    // Clears the registry so that the main viewport is the only one registered and resized.
    forgetViewports();
    registerViewport(viewport);
    forgetGLState();
    applyBlendMode(Alpha);
    setPointerMapping(windowToLogical);
}

}  // namespace

bool initDisplay()
{
    setSurfaceHandler(followSurface);
    if (!initVideo()) return false;
    attachRenderer();
    return true;
}
