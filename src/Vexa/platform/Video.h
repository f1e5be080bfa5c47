// Video set-up: the SDL window, the OpenGL ES context, the fixed GL state the
// renderer expects, window resizes, caption and mouse pointer. The drawing
// layer above follows the window through the surface handler; it sets up its
// viewports itself once video is up (initDisplay in render/Display.h).
//
// initVideo() is the first step of the system start: it opens "vexa.log",
// loads the settings, switches the archives' plain-file fallback off and then
// opens the mode from section `vid`: `screenX`, `screenY` (0: 800 x 480),
// `screenBPP` (0: desktop depth), `fullscreen` (default 1: desktop size).
#pragma once

// ---- set-up and shutdown -------------------------------------------------
bool initVideo();      // whole set-up; false when no window/context
void shutdownVideo();  // SDL_Quit, logs "SDL video shutdown"
bool videoReady();     // a mode and GL context are up

// ---- window ----------------------------------------------------------------
void setCaption(const char *text);        // window title
void showSystemCursor(bool visible);      // hiding installs an invisible 1 x 1 cursor
bool resizeVideo(int width, int height);  // new mode after a window resize; a window's size is kept in the settings
// Switches between full screen at the desktop's size and a resizable window
// (at vid/screenX x screenY, or 800 x 480), with a new EGL surface; the
// choice is kept in the settings (vid/fullscreen). False when the new mode
// fails (the old one stays).
bool toggleFullscreen();
// Called at the end of a successful resize, after the surface handler;
// start-up installs one that passes the size to the current state's onResize.
typedef void (*WindowResizedHandler)(int width, int height);
void setWindowResizedHandler(WindowResizedHandler handler);
// What the drawing layer is told about the GL surface: it is gone (set-up
// undone or video shut down; size 0 x 0), or the window took a new size
// (before the resized handler).
enum SurfaceChange {
    kSurfaceLost = 0,
    kSurfaceResized = 1,
};
typedef void (*SurfaceHandler)(SurfaceChange change, int width, int height);
void setSurfaceHandler(SurfaceHandler handler);
int windowWidth();  // pixel size of the mode in use
int windowHeight();
int bitsPerPixel();
bool isFullscreen();

// ---- main-loop coupling ----------------------------------------------------
// Set after a successful set-up: the main loop polls input before each frame
// and paces the frames.
void setManagedLoop(bool on);
bool managedLoop();
void setInFrame(bool on);  // set by the renderer's beginFrame, cleared by endFrame
bool inFrame();

// ---- GL ---------------------------------------------------------------------
// The blend and texture state cache is the renderer's (applyBlendMode).
// True when `name` (not empty, no blanks) is a whole word of GL_EXTENSIONS.
bool hasGLExtension(const char *name);
// The same test against a given extension string (no GL needed).
bool extensionListHas(const char *list, const char *name);
