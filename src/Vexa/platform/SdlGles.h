// A small OpenGL ES 1.x context layer for an SDL 1.2 window, built on EGL.
//
// SDL 1.2 only knows desktop OpenGL, so the window is opened by SDL without
// SDL_OPENGL and EGL draws into it: the layer takes the X11 display and window
// from SDL_GetWMInfo, picks the EGL config whose native visual matches the
// window's X visual (falling back to the first ES 1 window config), and makes a
// GLES 1 context current on a window surface.
//
// Usage, after SDL_SetVideoMode:
//   SDL_GLES_Init(SDL_GLES_VERSION_1_1);
//   SDL_GLES_Context *ctx = SDL_GLES_CreateContext();
//   SDL_GLES_MakeCurrent(ctx);
//   ... draw ...  SDL_GLES_SwapBuffers();
// Before a new SDL_SetVideoMode (window resize) call SDL_GLES_ReleaseSurface();
// after it, SDL_GLES_RecreateSurface() binds a surface on the new window while
// the context (and its textures) stays.
// Shut down with SDL_GLES_DeleteContext and SDL_GLES_Quit, before SDL_Quit
// (EGL uses SDL's X11 connection).
//
// Functions returning int follow SDL: 0 on success, -1 on failure with the
// reason in SDL_GetError() and in the log.
#pragma once

// OpenGL ES versions a context can be asked for.
enum SDL_GLES_Version {
    SDL_GLES_VERSION_1_1 = 1,  // fixed-function OpenGL ES 1.x
};

// Opaque context handle.
struct SDL_GLES_Context;

// Connects EGL to SDL's X11 display and chooses a config for the current SDL
// window. Needs an open video mode. Calling it again after success is a no-op.
int SDL_GLES_Init(SDL_GLES_Version version);

// Creates the window surface (once) and a context of the version given to
// SDL_GLES_Init. Returns null on failure. Only one context exists at a time.
SDL_GLES_Context *SDL_GLES_CreateContext();

// Makes the context current on the window surface; sets swap interval 1.
int SDL_GLES_MakeCurrent(SDL_GLES_Context *context);

// Presents the back buffer. Does nothing without a current surface.
void SDL_GLES_SwapBuffers();

// Sets the swap interval (1: wait for the display, 0: do not wait).
int SDL_GLES_SetSwapInterval(int interval);

// Unbinds and destroys the window surface; the context stays alive.
void SDL_GLES_ReleaseSurface();

// Creates a surface on SDL's current window (after a new video mode) and
// makes the existing context current on it.
int SDL_GLES_RecreateSurface();

// Destroys the context (unbinding it first if it is current).
void SDL_GLES_DeleteContext(SDL_GLES_Context *context);

// Releases the surface, any context and the EGL display connection.
void SDL_GLES_Quit();

// True between a successful SDL_GLES_MakeCurrent and the release/quit calls.
bool SDL_GLES_IsCurrent();
