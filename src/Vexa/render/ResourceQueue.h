// Deferred loading of textures and fonts by name: queue a name with the
// address of the pointer that should receive it, then load everything pending
// in one batch. Also owns "~framebuffer" and two full-screen effects on it.
#pragma once

struct Texture;
struct Font;

// The font that text drawing uses by default (null until loaded).
Font *defaultFont();

void queueTexture(const char *name, Texture **target);
void queueFont(const char *name, Font **target);
int countPendingResources();
void loadPendingResources();
void loadDefaultResources();  // loads "media/UbuntuCondensed" into the default font slot

// ---- Full-screen effects on the 1024 x 512 "~framebuffer" render texture ----
Texture *createFramebufferTexture();  // creates it once; later calls return the same
Texture *framebufferTexture();        // null until created
void drawFeedbackFrame(float zoom, float strength);
void drawBlurredScreen(float radius);
