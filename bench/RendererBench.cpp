// Recording cost of a frame (headless: no GL), and proof that recording
// allocates nothing: every operator new in the process is counted.
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "render/Font.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

namespace {

Texture makeSheet(uint32_t size, uint32_t glName)
{
    Texture t = {};
    t.width = t.height = size;
    t.glName = glName;
    setDefaultCoords(&t);
    return t;
}

// 700 textured sprites in four texture runs, with three blend changes between
// them; a quarter of them rotated.
void recordSpriteFrame(const Texture *sheets)
{
    static const int blends[3] = {Additive, AlphaTest, Alpha};
    const Colour tint = {1.0f, 0.9f, 0.8f};
    beginFrame();
    setBlendMode(Alpha);
    for (int t = 0; t < 4; ++t) {
        if (t > 0) setBlendMode(blends[t - 1]);
        for (int i = 0; i < 175; ++i) {
            float x = (float)((i * 37) % 800), y = (float)((i * 53) % 480);
            if (i % 4 == 0)
                drawCentred(&sheets[t], x, y, 16.0f, (float)i * 7.0f, &tint, 0.9f);
            else
                drawQuad(&sheets[t], x, y, 32.0f, 32.0f, &tint, 1.0f);
        }
    }
    endFrame();
}

void BM_RecordSpriteFrame(benchmark::State &state)
{
    setRendererHeadless(true);
    initRenderer();
    const Texture sheets[4] = {makeSheet(256, 1), makeSheet(256, 2), makeSheet(512, 3), makeSheet(64, 4)};
    recordSpriteFrame(sheets);  // warm the pools' pages
    long before = allocationCount();
    for (auto _ : state) recordSpriteFrame(sheets);
    long allocations = allocationCount() - before;
    FrameStats stats = lastFrameStats();
    state.counters["sprites"] = 700;
    state.counters["batches"] = stats.batches;
    state.counters["rops"] = stats.rops;
    state.counters["vertices"] = stats.vertices;
    state.counters["allocs_per_frame"] = (double)allocations / (double)state.iterations();
    state.SetItemsProcessed(state.iterations() * 700);
}
BENCHMARK(BM_RecordSpriteFrame);

// Twenty lines of 40 characters through a font built in memory.
void BM_RecordTextFrame(benchmark::State &state)
{
    setRendererHeadless(true);
    static Texture sheet = makeSheet(512, 9);
    static Font font = {};
    font.texture = &sheet;
    long setupStart = allocationCount();
    font.cells = splitGrid(&sheet, 16, 8, 32, 64);
    long setupAllocs = allocationCount() - setupStart;
    for (int i = 0; i < kFontGlyphCount; ++i) font.widths[i] = 0.3f + 0.01f * (float)(i % 20);
    font.glyphCount = kFontGlyphCount;
    const char *line = "The quick brown fox jumps over 13 dogs!";
    long before = allocationCount();
    for (auto _ : state) {
        beginFrame();
        for (int row = 0; row < 20; ++row) drawText(&font, line, 10.0f, 20.0f * (float)row, 18.0f, 1, 1, 1, 1);
        endFrame();
    }
    long allocations = allocationCount() - before;
    state.counters["setup_allocs"] = (double)setupAllocs;  // shows the counter is live
    state.counters["batches"] = lastFrameStats().batches;
    state.counters["vertices"] = lastFrameStats().vertices;
    state.counters["allocs_per_frame"] = (double)allocations / (double)state.iterations();
    freeTextureArray(font.cells);
}
BENCHMARK(BM_RecordTextFrame);

}  // namespace

BENCHMARK_MAIN();
