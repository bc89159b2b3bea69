// What a new text area costs before it first shows, on the SDL backend offscreen: breaking it into
// lines, measuring it and rasterising it at a 3.375 pixels-per-unit phone's size. Paid once per text
// change (a page's rows, a dialog's body); later frames reuse the texture.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/AppConfig.hpp"
#include "engine/BorrowedRenderBackend.hpp"
#include "engine/Display.hpp"
#include "engine/Runtime.hpp"
#include "engine/Text.hpp"
#include "engine/sim/SdlDisplay.hpp"

namespace {

using namespace engine;

void BM_TextAreaFirstDraw(benchmark::State& state) {
    sim::DisplayConfig display;
    display.headless = true;
    display.width = 1080;
    display.height = 1920;
    std::string error;
    auto sdl = sim::SdlDisplay::open(display, error);
    if (!sdl) {
        state.SkipWithError(error.c_str());
        return;
    }
    RuntimeConfig config;
    config.device.screenWidth = 1080;
    config.device.screenHeight = 1920;
    config.app = AppConfig{};
    config.renderer = std::make_unique<BorrowedRenderBackend>(sdl->backend());
    Runtime rt(std::move(config));
    const float scale = rt.stage().contentScale();
    const TextOptions body{
        .text = "Arrastra para mover todas las fichas. Dos fichas iguales que se tocan se unen. "
                "¡Llega a 2048 para ganar! Contrarreloj: suma todo lo que puedas en 60 "
                "segundos o 30 fusiones.",
        .width = 204,
        .fontSize = 15,
        .align = TextAlign::Center};
    for (auto _ : state) {
        auto text = newText(rt.stage().root(), body);
        benchmark::DoNotOptimize(text->height());
        auto texture = sdl->backend().renderText(text->request(scale));
        benchmark::DoNotOptimize(texture);
        text->removeSelf();
    }
}
BENCHMARK(BM_TextAreaFirstDraw)->Unit(benchmark::kMicrosecond);

} // namespace
