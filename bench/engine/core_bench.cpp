// The engine core's share of a frame, with the drawing itself taken out (the null backend only
// records quads): a game-like tree of 60 sprites, 20 texts and 10 shapes moved and drawn each frame,
// the same frame with nothing changed, a touch hit-tested through it, and the rasterising of a
// dialog-sized rounded rectangle at a phone's pixel scale (a cache miss).
#include <benchmark/benchmark.h>

#include "engine/Display.hpp"
#include "engine/NullRenderBackend.hpp"
#include "engine/Runtime.hpp"
#include "engine/ShapeRaster.hpp"

namespace {

using namespace engine;

struct Scene {
    Runtime rt;
    std::vector<std::shared_ptr<Sprite>> sprites;
    std::vector<Connection> listeners;

    Scene() : rt(config()) {
        auto sheet = ImageSheet::create("none.png", SheetOptions{{{0, 0, 66, 66}}, 512, 512});
        auto board = newGroup(rt.stage().root());
        for (int i = 0; i < 60; ++i) {
            sprites.push_back(newSprite(*board, sheet, 1, 64, 64));
            sprites.back()->setPosition(float(20 + (i % 8) * 36), float(60 + (i / 8) * 60));
            listeners.push_back(sprites.back()->addTouchListener([](const TouchEvent&) { return false; }));
        }
        for (int i = 0; i < 20; ++i)
            newText(rt.stage().root(),
                    TextOptions{
                        .text = "label " + std::to_string(i), .x = 160, .y = float(20 * i), .fontSize = 15});
        for (int i = 0; i < 10; ++i)
            newRoundedRect(rt.stage().root(), 160, float(50 * i), 90, 30, 5);
        rt.step();
    }
    static RuntimeConfig config() {
        RuntimeConfig c;
        c.device.screenWidth = 1080;
        c.device.screenHeight = 1920;
        return c;
    }
};

void BM_CoreFrameEverythingMoves(benchmark::State& state) {
    Scene s;
    float dx = 0;
    for (auto _ : state) {
        dx = dx > 10 ? 0 : dx + 0.5f;
        for (auto& sp : s.sprites)
            sp->setX(sp->x() + (dx == 0 ? -10 : 0.5f));
        s.rt.step();
    }
}
BENCHMARK(BM_CoreFrameEverythingMoves);

void BM_CoreFrameNothingChanged(benchmark::State& state) {
    Scene s;
    for (auto _ : state)
        s.rt.step();
}
BENCHMARK(BM_CoreFrameNothingChanged);

void BM_HitTestThroughTheTree(benchmark::State& state) {
    Scene s;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.rt.touches().hitTest(150, 200));
}
BENCHMARK(BM_HitTestThroughTheTree);

void BM_RasteriseDialogBox(benchmark::State& state) {
    // 256 x 192 content units at 3.375 pixels per unit, with the dialog's 3-unit stroke.
    const float k = 3.375f;
    for (auto _ : state)
        benchmark::DoNotOptimize(rasterRoundedRect(256 * k, 192 * k, 5 * k,
                                                   ShapeStyle{kWhite, Color::rgb255(252, 232, 152), 3 * k}));
}
BENCHMARK(BM_RasteriseDialogBox)->Unit(benchmark::kMillisecond);

} // namespace
