// EGL + OpenGL ES 1.x on the X11 window of SDL 1.2.
#include "platform/SdlGles.h"

#include <EGL/egl.h>
#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "util/Log.h"

// The one context handle the layer hands out.
struct SDL_GLES_Context {
    // SDL_GLES_MakeCurrent and SDL_GLES_DeleteContext accept a handle only when it is the address
    // of gGles.context and this is not EGL_NO_CONTEXT, so a deleted handle is rejected rather than
    // reused.
    EGLContext egl;  // EGL_NO_CONTEXT once deleted
};

namespace {

// Everything the layer holds between calls. The display belongs to SDL; EGL
// only borrows it.
struct GlesState {
    // Set only after eglInitialize, eglBindAPI and chooseConfig all succeed; SDL_GLES_Quit clears
    // it.
    bool initialised;          // SDL_GLES_Init succeeded
    SDL_GLES_Version version;  // version asked for
    Display *xDisplay;         // SDL's X11 connection
    Window xWindow;            // window the surface was made for
    // SDL_GLES_ReleaseSurface and SDL_GLES_Quit return at once while this is EGL_NO_DISPLAY, so
    // they do nothing before a successful init.
    EGLDisplay display;        // EGL_NO_DISPLAY until initialised
    EGLConfig config;          // chosen config
    EGLSurface surface;        // EGL_NO_SURFACE when none
    SDL_GLES_Context context;  // the single context
    // SDL_GLES_SwapBuffers and SDL_GLES_SetSwapInterval call into EGL only while this is true;
    // every path that unbinds the context clears it.
    bool current;              // context current on the surface
    // Stored even without a current context and applied again by each MakeCurrent, so an interval
    // set before binding, or before a surface is recreated, still takes effect.
    int swapInterval;          // applied on MakeCurrent
};

// Starting state: nothing initialised, version 1.1 and swap interval 1, in the order the fields
// are declared.
GlesState gGles = {false,   SDL_GLES_VERSION_1_1, nullptr,          0,     EGL_NO_DISPLAY,
                   nullptr, EGL_NO_SURFACE,       {EGL_NO_CONTEXT}, false, 1};

// Reads eglGetError once, so it reports the last failing EGL call; it returns -1 so int-returning
// callers can write return fail(...).
int fail(const char *what)
{
    EGLint code = eglGetError();
    SDL_SetError("%s (EGL error 0x%x)", what, (unsigned)code);
    logError("GLES : %s (EGL error 0x%x)", what, (unsigned)code);
    return -1;
}

// X11 display and window of SDL's current video mode.
bool windowInfo(Display **display, Window *window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Both checks are needed: only the X11 member of the info union holds a display and window.
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) {
        SDL_SetError("no X11 window (SDL_GetWMInfo failed)");
        logError("GLES : no X11 window (SDL_GetWMInfo failed)");
        return false;
    }
    *display = info.info.x11.display;
    *window = info.info.x11.window;
    return true;
}

// Picks the config whose native visual is the window's visual; the first one
// when none matches (Mesa then still draws, possibly through a conversion).
bool chooseConfig(Window window)
{
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_NONE};
    EGLConfig configs[64];
    EGLint count = 0;
    // At most 64 configs are looked at; a call that succeeds but finds none also counts as
    // failure.
    if (!eglChooseConfig(gGles.display, attributes, configs, 64, &count) || count < 1) {
        fail("no OpenGL ES 1 window config");
        return false;
    }
    XWindowAttributes windowAttributes;
    VisualID visual = 0;
    if (XGetWindowAttributes(gGles.xDisplay, window, &windowAttributes))
        visual = XVisualIDFromVisual(windowAttributes.visual);
    // The first config is kept when no native visual matches; the loop stops at the first match.
    gGles.config = configs[0];
    for (EGLint i = 0; i < count; ++i) {
        EGLint id = 0;
        if (eglGetConfigAttrib(gGles.display, configs[i], EGL_NATIVE_VISUAL_ID, &id) && (VisualID)id == visual) {
            gGles.config = configs[i];
            break;
        }
    }
    return true;
}

int createSurface()
{
    Display *display = nullptr;
    Window window = 0;
    if (!windowInfo(&display, &window)) return -1;
    gGles.xWindow = window;
    // Uses the window SDL reports at this moment, so after a new video mode the surface lands on
    // the new window.
    gGles.surface = eglCreateWindowSurface(gGles.display, gGles.config, (EGLNativeWindowType)window, nullptr);
    if (gGles.surface == EGL_NO_SURFACE) return fail("cannot create the window surface");
    return 0;
}

}  // namespace

int SDL_GLES_Init(SDL_GLES_Version version)
{
    // A repeat call succeeds without looking at the version asked for.
    if (gGles.initialised) return 0;
    if (version != SDL_GLES_VERSION_1_1) {
        SDL_SetError("unsupported OpenGL ES version %d", (int)version);
        logError("GLES : unsupported OpenGL ES version %d", (int)version);
        return -1;
    }
    Window window = 0;
    if (!windowInfo(&gGles.xDisplay, &window)) return -1;
    gGles.display = eglGetDisplay((EGLNativeDisplayType)gGles.xDisplay);
    if (gGles.display == EGL_NO_DISPLAY) return fail("no EGL display");
    if (!eglInitialize(gGles.display, nullptr, nullptr)) {
        // Reset so that SDL_GLES_Quit and SDL_GLES_ReleaseSurface treat the layer as having no
        // display.
        gGles.display = EGL_NO_DISPLAY;
        return fail("eglInitialize failed");
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API) || !chooseConfig(window)) {
        eglTerminate(gGles.display);
        gGles.display = EGL_NO_DISPLAY;
        return fail("OpenGL ES is not available");
    }
    gGles.version = version;
    gGles.initialised = true;
    return 0;
}

SDL_GLES_Context *SDL_GLES_CreateContext()
{
    if (!gGles.initialised) {
        SDL_SetError("SDL_GLES_Init has not run");
        logError("GLES : SDL_GLES_Init has not run");
        return nullptr;
    }
    // Only one context exists: a second call returns the same handle.
    if (gGles.context.egl != EGL_NO_CONTEXT) return &gGles.context;
    // The surface is made lazily, here or in SDL_GLES_MakeCurrent, whichever comes first.
    if (gGles.surface == EGL_NO_SURFACE && createSurface() != 0) return nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    gGles.context.egl = eglCreateContext(gGles.display, gGles.config, EGL_NO_CONTEXT, attributes);
    if (gGles.context.egl == EGL_NO_CONTEXT) {
        fail("cannot create the OpenGL ES context");
        return nullptr;
    }
    return &gGles.context;
}

int SDL_GLES_MakeCurrent(SDL_GLES_Context *context)
{
    // Only the layer's own live handle is accepted.
    if (!gGles.initialised || context != &gGles.context || context->egl == EGL_NO_CONTEXT) {
        SDL_SetError("no such OpenGL ES context");
        logError("GLES : no such OpenGL ES context");
        return -1;
    }
    if (gGles.surface == EGL_NO_SURFACE && createSurface() != 0) return -1;
    if (!eglMakeCurrent(gGles.display, gGles.surface, gGles.surface, context->egl))
        return fail("eglMakeCurrent failed");
    gGles.current = true;
    // The result is ignored: MakeCurrent still reports success if the interval cannot be applied.
    eglSwapInterval(gGles.display, gGles.swapInterval);
    return 0;
}

void SDL_GLES_SwapBuffers()
{
    if (gGles.current) eglSwapBuffers(gGles.display, gGles.surface);
}

int SDL_GLES_SetSwapInterval(int interval)
{
    gGles.swapInterval = interval;
    if (!gGles.current) return 0;
    return eglSwapInterval(gGles.display, interval) ? 0 : fail("eglSwapInterval failed");
}

void SDL_GLES_ReleaseSurface()
{
    if (gGles.display == EGL_NO_DISPLAY) return;
    if (gGles.current) {
        // The context is unbound first, so the surface is never destroyed while it is current.
        eglMakeCurrent(gGles.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        gGles.current = false;
    }
    if (gGles.surface != EGL_NO_SURFACE) {
        eglDestroySurface(gGles.display, gGles.surface);
        gGles.surface = EGL_NO_SURFACE;
    }
}

int SDL_GLES_RecreateSurface()
{
    if (!gGles.initialised || gGles.context.egl == EGL_NO_CONTEXT) {
        SDL_SetError("no OpenGL ES context to rebind");
        logError("GLES : no OpenGL ES context to rebind");
        return -1;
    }
    // Releasing leaves surface at EGL_NO_SURFACE, which makes MakeCurrent call createSurface on
    // SDL's current window while the context is kept.
    SDL_GLES_ReleaseSurface();
    return SDL_GLES_MakeCurrent(&gGles.context);
}

void SDL_GLES_DeleteContext(SDL_GLES_Context *context)
{
    // A foreign or already deleted handle is ignored, so deleting twice does nothing.
    if (context != &gGles.context || context->egl == EGL_NO_CONTEXT) return;
    if (gGles.current) {
        eglMakeCurrent(gGles.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        gGles.current = false;
    }
    eglDestroyContext(gGles.display, context->egl);
    context->egl = EGL_NO_CONTEXT;
}

void SDL_GLES_Quit()
{
    if (gGles.display == EGL_NO_DISPLAY) return;
    // The context goes first, then the surface, then the display; xDisplay is only dropped because
    // the connection belongs to SDL.
    SDL_GLES_DeleteContext(&gGles.context);
    SDL_GLES_ReleaseSurface();
    eglTerminate(gGles.display);
    eglReleaseThread();
    gGles.display = EGL_NO_DISPLAY;
    gGles.xDisplay = nullptr;
    gGles.initialised = false;
}

bool SDL_GLES_IsCurrent() { return gGles.current; }
