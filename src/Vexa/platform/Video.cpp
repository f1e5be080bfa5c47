// Video set-up on SDL 1.2 with an OpenGL ES 1.x context from platform/SdlGles.
#include "platform/Video.h"

#include <GLES/gl.h>
#include <SDL/SDL.h>
#include <cstdlib>
#include <cstring>

#include "platform/SdlGles.h"
#include "util/ArchiveFS.h"
#include "util/Log.h"
#include "util/Settings.h"

namespace {

const int kDefaultWidth = 800;  // window size when the settings give none
const int kDefaultHeight = 480;

// The video layer's state; one per process.
struct VideoState {
    bool ready;                       // mode and context are up
    bool managedLoop;                 // the main loop polls input and paces frames
    bool inFrame;                     // between beginFrame and endFrame
    int windowWidth, windowHeight;    // size of the mode in use
    int bitsPerPixel;                 // depth of the mode in use
    int desktopWidth, desktopHeight;  // the desktop's size before our mode was set
    Uint32 modeFlags;                 // SDL video flags of the mode
    SDL_Surface *screen;              // SDL's window surface, null without a mode
    SDL_GLES_Context *context;        // GLES context, null without one
    SDL_Cursor *defaultCursor;        // SDL's own pointer
    SDL_Cursor *invisibleCursor;      // created on first hide
    bool systemCursorVisible;
    SurfaceHandler surface;        // the drawing layer, told first; may be null
    WindowResizedHandler resized;  // told after the surface handler, may be null
};

VideoState gVideo = {};

// The fixed GL state the renderer relies on.
void setFixedGLState()
{
    glShadeModel(GL_FLAT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
}

void setInitialGLState(int width, int height)
{
    setFixedGLState();
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);
}

const char *glText(GLenum name)
{
    const GLubyte *text = glGetString(name);
    return text ? (const char *)text : "(none)";
}

// The context on the freshly opened window and the GL state.
bool createGLContext()
{
    SDL_ShowCursor(0);
    if (SDL_GLES_Init(SDL_GLES_VERSION_1_1) != 0) return false;
    gVideo.context = SDL_GLES_CreateContext();
    if (!gVideo.context || SDL_GLES_MakeCurrent(gVideo.context) != 0) return false;
    setInitialGLState(gVideo.windowWidth, gVideo.windowHeight);
    logInfo("GL Renderer : %s", glText(GL_RENDERER));
    logInfo("GL Version  : %s", glText(GL_VERSION));
    logInfo("GL Vendor   : %s", glText(GL_VENDOR));
    setFixedGLState();
    glEnable(GL_TEXTURE_2D);
    return true;
}

bool openVideoMode(int width, int height, int depth, bool fullscreen)
{
    // SDL 1.2 would otherwise fall back to its text-mode driver without X.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        logError("SDL video init failed : %s", SDL_GetError());
        return false;
    }
    setLogClock(SDL_GetTicks);
    gVideo.modeFlags = SDL_HWSURFACE;
    const SDL_VideoInfo *desktop = SDL_GetVideoInfo();
    int desktopWidth = desktop ? desktop->current_w : kDefaultWidth;
    int desktopHeight = desktop ? desktop->current_h : kDefaultHeight;
    int desktopDepth = desktop && desktop->vfmt ? desktop->vfmt->BitsPerPixel : 0;
    if (depth == 0) depth = desktopDepth;
    logInfo("Current mode : %d x %d x %d", desktopWidth, desktopHeight, desktopDepth);
    gVideo.desktopWidth = desktopWidth;
    gVideo.desktopHeight = desktopHeight;
    if (fullscreen) {
        // A driver that cannot tell the desktop size gets the default size.
        width = desktopWidth > 0 ? desktopWidth : kDefaultWidth;
        height = desktopHeight > 0 ? desktopHeight : kDefaultHeight;
        gVideo.modeFlags |= SDL_FULLSCREEN;
    } else {
        gVideo.modeFlags |= SDL_RESIZABLE;
        if (width == 0 || height == 0) {
            width = kDefaultWidth;
            height = kDefaultHeight;
        }
    }
    logInfo("Going for video mode : %d x %d x %d %s", width, height, depth, fullscreen ? "(fullscreen)" : "(windowed)");
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);
    gVideo.screen = SDL_SetVideoMode(width, height, depth, gVideo.modeFlags);
    if (!gVideo.screen) {
        logError("Video mode failed");
        return false;
    }
    logInfo("Video mode set");
    gVideo.windowWidth = width;
    gVideo.windowHeight = height;
    gVideo.bitsPerPixel = depth;
    gVideo.defaultCursor = SDL_GetCursor();
    gVideo.systemCursorVisible = true;
    if (!createGLContext()) {
        logError("OpenGL ES context failed : %s", SDL_GetError());
        return false;
    }
    return true;
}

// SDL frees the cursor that is current when video stops, so ours goes first.
void releaseCursor()
{
    if (!gVideo.invisibleCursor) return;
    if (gVideo.defaultCursor) SDL_SetCursor(gVideo.defaultCursor);
    SDL_FreeCursor(gVideo.invisibleCursor);
    gVideo.invisibleCursor = nullptr;
}

// Undoes a whole or half-finished set-up, leaving SDL's other parts running.
void abandonVideo()
{
    releaseCursor();
    gVideo.ready = false;
    gVideo.managedLoop = false;
    SDL_GLES_Quit();
    gVideo.context = nullptr;
    gVideo.screen = nullptr;
    if (gVideo.surface) gVideo.surface(kSurfaceLost, 0, 0);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

bool initVideo()
{
    // A second set-up replaces the first: the old window and context go.
    if (gVideo.ready) abandonVideo();
    openLog("vexa.log");
    settings();
    ArchiveFS::setPlainFallback(false);
    int width = getInt(settings(), "vid", "screenX", 0);
    int height = getInt(settings(), "vid", "screenY", 0);
    int depth = getInt(settings(), "vid", "screenBPP", 0);
    bool fullscreen = getInt(settings(), "vid", "fullscreen", 1) != 0;
    if (width < 0 || height < 0) width = height = 0;
    if (depth < 0) depth = 0;
    if (!openVideoMode(width, height, depth, fullscreen)) {
        // No GL context exists, so nothing may reach GL: the renderer only records.
        abandonVideo();
        return false;
    }
    gVideo.ready = true;
    gVideo.managedLoop = true;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}

void shutdownVideo()
{
    releaseCursor();
    SDL_GLES_Quit();
    SDL_Quit();
    gVideo.ready = false;
    gVideo.managedLoop = false;
    gVideo.context = nullptr;
    gVideo.screen = nullptr;
    gVideo.defaultCursor = nullptr;
    if (gVideo.surface) gVideo.surface(kSurfaceLost, 0, 0);
    logInfo("SDL video shutdown");
}

bool videoReady() { return gVideo.ready; }

void setCaption(const char *text)
{
    if (text) SDL_WM_SetCaption(text, text);
}

void showSystemCursor(bool visible)
{
    if (!gVideo.ready) return;
    if (visible) {
        if (gVideo.defaultCursor) SDL_SetCursor(gVideo.defaultCursor);
        SDL_ShowCursor(1);
    } else {
        // SDL cursors are a whole number of bytes wide: 8 x 1, every bit clear.
        static Uint8 data[1] = {0};
        static Uint8 mask[1] = {0};
        if (!gVideo.invisibleCursor) gVideo.invisibleCursor = SDL_CreateCursor(data, mask, 8, 1, 0, 0);
        if (gVideo.invisibleCursor) SDL_SetCursor(gVideo.invisibleCursor);
    }
    gVideo.systemCursorVisible = visible;
}

namespace {

// Sets a new mode on the open window and puts a new EGL surface on it.
bool changeMode(int width, int height, Uint32 flags)
{
    // The window is replaced, so the EGL surface on it has to go first.
    SDL_GLES_ReleaseSurface();
    SDL_Surface *screen = SDL_SetVideoMode(width, height, gVideo.bitsPerPixel, flags);
    if (!screen) {
        logError("Video mode failed");
        SDL_SetVideoMode(gVideo.windowWidth, gVideo.windowHeight, gVideo.bitsPerPixel, gVideo.modeFlags);
        SDL_GLES_RecreateSurface();
        return false;
    }
    gVideo.modeFlags = flags;
    gVideo.screen = screen;
    if (SDL_GLES_RecreateSurface() != 0) {
        logError("Video mode failed");
        return false;
    }
    gVideo.windowWidth = width;
    gVideo.windowHeight = height;
    if (gVideo.surface) gVideo.surface(kSurfaceResized, width, height);
    if (gVideo.resized) gVideo.resized(width, height);
    return true;
}

}  // namespace

bool resizeVideo(int width, int height)
{
    if (!gVideo.ready || width <= 0 || height <= 0) return false;
    if (!changeMode(width, height, gVideo.modeFlags)) return false;
    if (!isFullscreen()) {
        // The window's new size is the one the next start opens.
        setInt(settings(), "vid", "screenX", width);
        setInt(settings(), "vid", "screenY", height);
    }
    return true;
}

bool toggleFullscreen()
{
    if (!gVideo.ready) return false;
    bool toFullscreen = !isFullscreen();
    int width, height;
    Uint32 flags = gVideo.modeFlags & ~(Uint32)(SDL_FULLSCREEN | SDL_RESIZABLE);
    if (toFullscreen) {
        width = gVideo.desktopWidth > 0 ? gVideo.desktopWidth : kDefaultWidth;
        height = gVideo.desktopHeight > 0 ? gVideo.desktopHeight : kDefaultHeight;
        flags |= SDL_FULLSCREEN;
    } else {
        width = getInt(settings(), "vid", "screenX", 0);
        height = getInt(settings(), "vid", "screenY", 0);
        if (width <= 0 || height <= 0) {
            width = kDefaultWidth;
            height = kDefaultHeight;
        }
        flags |= SDL_RESIZABLE;
    }
    logInfo("Going for video mode : %d x %d x %d %s", width, height, gVideo.bitsPerPixel,
            toFullscreen ? "(fullscreen)" : "(windowed)");
    if (!changeMode(width, height, flags)) return false;
    setInt(settings(), "vid", "fullscreen", toFullscreen ? 1 : 0);
    return true;
}

void setWindowResizedHandler(WindowResizedHandler handler) { gVideo.resized = handler; }
void setSurfaceHandler(SurfaceHandler handler) { gVideo.surface = handler; }

int windowWidth() { return gVideo.windowWidth; }
int windowHeight() { return gVideo.windowHeight; }
int bitsPerPixel() { return gVideo.bitsPerPixel; }
bool isFullscreen() { return (gVideo.modeFlags & SDL_FULLSCREEN) != 0; }

void setManagedLoop(bool on) { gVideo.managedLoop = on; }
bool managedLoop() { return gVideo.managedLoop; }
void setInFrame(bool on) { gVideo.inFrame = on; }
bool inFrame() { return gVideo.inFrame; }

bool extensionListHas(const char *list, const char *name)
{
    if (!list || !name || !*name || strchr(name, ' ')) return false;
    size_t length = strlen(name);
    for (const char *at = strstr(list, name); at; at = strstr(at + 1, name)) {
        bool startsWord = at == list || at[-1] == ' ';
        bool endsWord = at[length] == ' ' || at[length] == 0;
        if (startsWord && endsWord) return true;
    }
    return false;
}

bool hasGLExtension(const char *name)
{
    if (!SDL_GLES_IsCurrent()) return false;
    return extensionListHas((const char *)glGetString(GL_EXTENSIONS), name);
}
