// The deferred resource queue and the effects on the framebuffer texture.
#include "render/ResourceQueue.h"

#include <cstdlib>
#include <cstring>

#include "render/Font.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "util/Log.h"
#include "util/NamedTable.h"

namespace {

enum { kResourceTexture = 0, kResourceFont = 3 };

// One queued name, kept for the whole run.
struct ResourceEntry {
    int type;         // kResourceTexture or kResourceFont
    char name[128];   // the file or base name
    uint8_t loaded;   // the last load succeeded
    uint8_t pending;  // to be loaded by the next loadPendingResources
    void **target;    // the caller's pointer variable receiving the result; may be null
    void *result;     // the loaded Texture or Font, null on failure
};

NamedTable &resourceTable()
{
    // Lives (with everything it holds) until the process ends.
    static NamedTable *table = new NamedTable(32);
    return *table;
}

Font *gDefaultFont = nullptr;
Texture *gFramebuffer = nullptr;
const Colour kFeedbackTint = {0.06f, 0.04f, 0.02f};  // the dark warm veil under the echo

void queueResource(int type, const char *name, void **target)
{
    if (!name) return;
    if (ResourceEntry *entry = (ResourceEntry *)resourceTable().find(name)) {
        if (entry->type != type) {
            // Handing a texture to a font pointer (or back) would be a wrong result.
            logError("Resource queued as another type : %s", name);
            if (target) *target = nullptr;
            return;
        }
        if (target) *target = entry->result;
        entry->target = target;
        entry->pending = 1;
        return;
    }
    if (strlen(name) >= sizeof(((ResourceEntry *)nullptr)->name)) {
        logError("Resource name too long : %s", name);
        return;
    }
    ResourceEntry *entry = (ResourceEntry *)calloc(1, sizeof(ResourceEntry));
    if (!entry) return;
    entry->type = type;
    strcpy(entry->name, name);
    entry->pending = 1;
    entry->target = target;
    if (!resourceTable().insert(name, entry)) free(entry);
}

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

Font *defaultFont() { return gDefaultFont; }

void queueTexture(const char *name, Texture **target) { queueResource(kResourceTexture, name, (void **)target); }

void queueFont(const char *name, Font **target) { queueResource(kResourceFont, name, (void **)target); }

int countPendingResources()
{
    NamedTable &table = resourceTable();
    int n = 0;
    for (uint32_t i = 0; i < table.count(); ++i) {
        const ResourceEntry *entry = (const ResourceEntry *)table.valueAt(i);
        if (entry->pending && !entry->loaded) ++n;
    }
    return n;
}

void loadPendingResources()
{
    int n = countPendingResources();
    if (n == 0) return;
    logInfo("Need to load %d resource(s)...", n);
    NamedTable &table = resourceTable();
    for (uint32_t i = 0; i < table.count(); ++i) {
        ResourceEntry *entry = (ResourceEntry *)table.valueAt(i);
        if (!entry->pending) continue;
        void *result;
        if (entry->type == kResourceTexture) {
            result = getTexture(entry->name);
        } else if (entry->type == kResourceFont) {
            result = getFont(entry->name);
        } else {
            logError("Resource type not implemented for : %s", entry->name);
            continue;
        }
        entry->result = result;
        if (entry->target) *entry->target = result;
        entry->loaded = result != nullptr;
        entry->pending = 0;
    }
    logInfo("Loading done.");
}

void loadDefaultResources()
{
    gDefaultFont = nullptr;
    queueFont("media/UbuntuCondensed", &gDefaultFont);
    loadPendingResources();
}

// ---- Framebuffer effects ----

Texture *createFramebufferTexture()
{
    if (!gFramebuffer) gFramebuffer = createRenderTexture("~framebuffer", 1024, 512);
    return gFramebuffer;
}

Texture *framebufferTexture() { return gFramebuffer; }

void drawFeedbackFrame(float zoom, float strength)
{
    if (!gFramebuffer) return;
    Viewport *vp = currentViewport();
    disableClear(vp);
    float alpha = strength < 0.0f ? 0.0f : (strength > 5.0f ? 0.5f : strength * 0.1f);
    float z = clampf(zoom, -1.0f, 1.0f) * 0.05f;
    // The copy holds the whole screen, so it is laid over the logical screen.
    float w = vp->logicalWidth, h = vp->logicalHeight;
    float dx = w * z, dy = h * z;
    setBlendMode(Alpha);
    drawQuad(nullptr, 0.0f, 0.0f, w, h, &kFeedbackTint, alpha);
    const Colour white = {1.0f, 1.0f, 1.0f};
    drawQuad(gFramebuffer, -dx, -dy, w + 2.0f * dx, h + 2.0f * dy, &white, alpha);
    copyScreenToTexture(gFramebuffer);
}

void drawBlurredScreen(float radius)
{
    if (!gFramebuffer) return;
    const Viewport *vp = currentViewport();
    float k = clampf(radius, 0.0f, 5.0f);
    const float offsets[5][2] = {
        {0.0f, 0.0f}, {-0.3f * k, -0.7f * k}, {0.3f * k, 0.7f * k}, {-0.7f * k, 0.3f * k}, {0.7f * k, -0.3f * k}};
    copyScreenToTexture(gFramebuffer);
    clearScreen();
    setBlendMode(Additive);
    const Colour white = {1.0f, 1.0f, 1.0f};
    for (const auto &o : offsets) drawQuad(gFramebuffer, o[0], o[1], vp->logicalWidth, vp->logicalHeight, &white, 0.2f);
}
