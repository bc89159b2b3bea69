// What one frame costs on the desktop's software renderer at 1080x1920: a scene of 60 sprites, 20
// texts, 10 shapes and a few flat boxes drawn by the engine (update + render), the same picture drawn
// by a bare SDL2 loop the plain way (flat boxes filled, every texture made once at the size it is
// drawn and copied 1:1 at whole pixels), and a frame in which nothing changed. The ratios are printed
// at the end: engine/bare (goal at most 1.3) and unchanged/full (goal at most 0.05). With
// SIM_BENCH_SHOTS=DIR set, one frame of each side is saved there, to see that both draw the same
// picture.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <variant>

#include "engine/Display.hpp"
#include "engine/Runtime.hpp"
#include "engine/sim/SdlDisplay.hpp"

namespace {

using namespace engine;
constexpr int kWidth = 1080, kHeight = 1920;

// How each texture was made, and what the last frame drew, so the bare loop can draw the same.
struct ImageRecipe {
    std::string path;
};
struct TextRecipe {
    TextRequest request;
};
// The size asked for is left out, because the bare loop takes the drawn size from the quad's
// corners. The pointer serves as a key into the recorder's recipes, where the texture it was cut
// from has its own entry.
struct ScaledRecipe {
    const Texture* from;
    PixelRect source;
};
using Recipe = std::variant<ImageRecipe, TextRecipe, Bitmap, ScaledRecipe>;
// One recorded call, in the order the engine issued it. The corners run around the quad from its
// top left, so 0 and 2 are opposite and together give an upright box; a rotated quad could not be
// rebuilt from those two.
struct Draw {
    const Texture* texture; // null for a fill
    PixelRect source;
    Vec2 corners[4];
    Color tint;
};

// Passes each call on to the target and notes on the way what BareScene needs to repeat the
// picture. The target is held by reference and must outlive the recorder.
class RecordingBackend final : public RenderBackend {
public:
    explicit RecordingBackend(RenderBackend& target) : t_(target) {}
    PixelSize outputSize() const override { return t_.outputSize(); }
    std::shared_ptr<Texture> loadImage(const std::string& path) override {
        return remember(t_.loadImage(path), ImageRecipe{path});
    }
    std::shared_ptr<Texture> createTexture(const Bitmap& bitmap) override {
        return remember(t_.createTexture(bitmap), bitmap);
    }
    std::shared_ptr<Texture> renderText(const TextRequest& request) override {
        return remember(t_.renderText(request), TextRecipe{request});
    }
    PixelSize measureText(const TextRequest& request) override { return t_.measureText(request); }
    // Emptying the list here means it holds the quads of the latest frame begun. A step that
    // begins no frame leaves the previous record in place.
    void beginFrame(Color clear) override {
        frame.clear();
        this->clear = clear;
        t_.beginFrame(clear);
    }
    void drawQuad(const Texture& texture, const PixelRect& source, const Vec2 corners[4],
                  Color tint) override {
        frame.push_back(Draw{&texture, source, {corners[0], corners[1], corners[2], corners[3]}, tint});
        t_.drawQuad(texture, source, corners, tint);
    }
    void fillQuad(const Vec2 corners[4], Color color) override {
        frame.push_back(Draw{nullptr, {}, {corners[0], corners[1], corners[2], corners[3]}, color});
        t_.fillQuad(corners, color);
    }
    std::shared_ptr<Texture> scaledTexture(const Texture& texture, const PixelRect& source, int width,
                                           int height) override {
        // The recipe keeps the rectangle within the larger texture, since the source of a later
        // draw refers to the scaled copy instead.
        return remember(t_.scaledTexture(texture, source, width, height), ScaledRecipe{&texture, source});
    }
    void setClip(std::optional<PixelRect> clip) override { t_.setClip(clip); }
    void endFrame() override { t_.endFrame(); }
    Bitmap readPixels() override { return t_.readPixels(); }
    bool savePng(const std::string& path) override { return t_.savePng(path); }

    std::map<const Texture*, Recipe> recipes;
    std::vector<Draw> frame;
    Color clear;

private:
    // A null texture from a failed load gets no recipe. The others are keyed by address, the same
    // address drawQuad records, so a recorded draw can be traced back to its source.
    std::shared_ptr<Texture> remember(std::shared_ptr<Texture> t, Recipe recipe) {
        if (t) recipes.emplace(t.get(), std::move(recipe));
        return t;
    }
    RenderBackend& t_;
};

// A 512x512 sheet of 16 tiles, written once to a temporary PNG.
std::string makeSheet() {
    // The lambda runs on the first call, when the static is initialised; later calls return the
    // same path without writing the file again.
    static const std::string path = [] {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 32, SDL_PIXELFORMAT_RGBA32);
        auto* px = static_cast<Uint8*>(s->pixels);
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x) {
                // The pitch counts bytes per row and may exceed 512 * 4, so rows are stepped by
                // it. In RGBA32 the bytes lie in memory as red, green, blue, alpha on either byte
                // order.
                Uint8* p = px + y * s->pitch + x * 4;
                // Tiles are numbered from 0, row by row: pixel (300, 200) gives 1 * 4 + 2 = tile
                // 6, at lx 44 and ly 72 within it.
                const int tile = (y / 128) * 4 + x / 128, lx = x % 128, ly = y % 128;
                // Pixels 7 to 120 are opaque, which leaves a transparent margin of 7 pixels on
                // each side of a tile, so the sprites need blending.
                const bool inside = lx > 6 && lx < 121 && ly > 6 && ly < 121;
                // The channels stay within a byte: tile 15 gives red 235 and green 65, and lx + ly
                // reaches at most 254.
                p[0] = Uint8(40 + tile * 13), p[1] = Uint8(200 - tile * 9), p[2] = Uint8((lx + ly) & 255);
                p[3] = inside ? 255 : 0;
            }
        const std::string file = (std::filesystem::temp_directory_path() / "sim-bench-sheet.png").string();
        IMG_SavePNG(s, file.c_str());
        SDL_FreeSurface(s);
        return file;
    }();
    return path;
}

// The engine's side: a runtime at 1080x1920 drawing into an offscreen software renderer.
struct EngineScene {
    // Declared before the runtime, so it is destroyed after it: the runtime owns the recorder,
    // which refers to this display's backend.
    std::unique_ptr<sim::SdlDisplay> display;
    // Not owned: it points into the backend that was handed to the runtime, and is valid as long
    // as the runtime keeps that backend.
    RecordingBackend* recorder = nullptr;
    std::unique_ptr<Runtime> runtime;
    std::vector<std::shared_ptr<Sprite>> sprites;
    // The starting x of the sprite at the same index, in content units.
    std::vector<float> baseX;
    int tick = 0;

    EngineScene() {
        std::string error;
        sim::DisplayConfig config;
        config.headless = true;
        config.width = kWidth;
        config.height = kHeight;
        display = sim::SdlDisplay::open(config, error);
        if (!display) throw std::runtime_error(error);
        RuntimeConfig rc;
        rc.device.screenWidth = kWidth;
        rc.device.screenHeight = kHeight;
        auto recording = std::make_unique<RecordingBackend>(display->backend());
        // The raw pointer has to be taken before the move on the next line, which leaves the
        // unique_ptr empty.
        recorder = recording.get();
        rc.renderer = std::move(recording);
        runtime = std::make_unique<Runtime>(std::move(rc));

        Stage& stage = runtime->stage();
        stage.setBackgroundColor(Color{0.98f, 0.97f, 0.94f, 1});
        SheetOptions sheet;
        // The frames follow the tile order of makeSheet, four to a row: i = 6 gives the rectangle
        // at (256, 128).
        for (int i = 0; i < 16; ++i)
            sheet.frames.push_back({(i % 4) * 128, (i / 4) * 128, 128, 128});
        sheet.sheetContentWidth = sheet.sheetContentHeight = 512;
        auto tiles = ImageSheet::create(makeSheet(), sheet);
        const float h = float(stage.contentHeight());
        for (int i = 0; i < 60; ++i) {
            // Six columns 50 units apart and ten rows 48 apart; the last sprite, i = 59, sits at
            // (280, 492).
            const float x = 30 + float(i % 6) * 50, y = 60 + float(i / 6) * 48;
            // Frame numbers start at 1, so the 60 sprites cycle through frames 1 to 16.
            sprites.push_back(newSprite(stage.root(), tiles, 1 + i % 16, 44, 44));
            sprites.back()->setX(x);
            sprites.back()->setY(y);
            baseX.push_back(x);
        }
        for (int i = 0; i < 20; ++i) {
            TextOptions t;
            t.text = "Score " + std::to_string(1000 + i * 37);
            t.fontSize = 14 + float(i % 3) * 4;
            t.x = 80 + float(i % 2) * 150;
            // The integer division puts two texts on each row, at y from 40 to 490, so they lie
            // over the sprites and have to be blended with them.
            t.y = 40 + float(i / 2) * 50;
            t.align = TextAlign::Left;
            newText(stage.root(), t)->setFillColor(Color{0.2f, 0.2f, 0.2f, 1});
        }
        for (int i = 0; i < 10; ++i) {
            const float x = 40 + float(i % 5) * 60, y = h - 80 + float(i / 5) * 50;
            std::shared_ptr<DisplayObject> shape;
            // The remainder picks the kind: four rounded rectangles, three circles and three plain
            // rectangles.
            if (i % 3 == 0)
                shape = newRoundedRect(stage.root(), x, y, 50, 40, 8);
            else if (i % 3 == 1)
                shape = newCircle(stage.root(), x, y, 20);
            else
                shape = newRect(stage.root(), x, y, 50, 30);
            shape->setFillColor(Color{0.7f, 0.4f + 0.05f * float(i), 0.3f, 0.9f});
        }
        // A translucent panel over the sprites and an opaque bar, as screens put over a board.
        newRect(stage.root(), 160, 300, 300, 300)->setFillColor(Color{0.5f, 0.5f, 0.5f, 0.2f});
        newRect(stage.root(), 160, h - 20, 320, 40)->setFillColor(Color{0.2f, 0.5f, 0.3f, 1});
        runtime->step(); // loads and rasterises everything once
    }

    // Moves all sprites together by 0 to 19 units from their base positions, so rounding never
    // builds up. Consecutive ticks always give different offsets (19 is followed by 0), so each
    // call leaves the next step something to redraw.
    void update() {
        ++tick;
        const float dx = float(tick % 20);
        for (size_t i = 0; i < sprites.size(); ++i)
            sprites[i]->setX(baseX[i] + dx);
    }
};

// Shared by the three benchmarks, so loading and rasterising happen once, on the first call, and
// outside the timed loops. The tick and the sprite positions carry over from one benchmark to the
// next.
EngineScene& engineScene() {
    static EngineScene scene;
    return scene;
}

// The bare side: its own SDL software renderer, and its own textures made from the same sources the
// plain way: each at the size it is drawn, once.
struct BareScene {
    // The pixels the renderer draws into; it has to stay alive until the renderer is destroyed.
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    struct Step {
        SDL_Texture* texture; // null: a fill
        SDL_Rect where;
        Color tint;
        // True for textures that come from an image file, which are the ones frame() shifts
        // sideways.
        bool sprite;
    };
    std::vector<Step> steps;
    // Owns the textures; the steps merely point at them.
    std::vector<SDL_Texture*> textures;
    // Keyed by file and whole pixel size, so texts of the same font and size share one open font.
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    Color clear;
    float scale = 1;
    int tick = 0;

    // Turns the engine's last recorded frame into steps in the same order, so overlaps come out
    // alike. The engine must have drawn a frame before this, or there is nothing to copy.
    // Decoding, scaling and uploading are all done here, which leaves frame() with plain copies
    // and fills.
    explicit BareScene(const EngineScene& engine) {
        TTF_Init();
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        // Needed for the translucent fills; textures carry a blend mode of their own, set below.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        clear = engine.recorder->clear;
        scale = engine.runtime->stage().contentScale();
        for (const Draw& d : engine.recorder->frame) {
            // The edges are rounded first and the size is their difference, so boxes that share an
            // edge still meet. Edges at 10.4 and 20.6 become 10 and 21, a width of 11, although
            // the exact width is 10.2.
            const int x0 = int(std::lround(d.corners[0].x)), y0 = int(std::lround(d.corners[0].y));
            const SDL_Rect where{x0, y0, int(std::lround(d.corners[2].x)) - x0,
                                 int(std::lround(d.corners[2].y)) - y0};
            if (!d.texture) {
                steps.push_back({nullptr, where, d.tint, false});
                continue;
            }
            PixelRect source = d.source;
            const Recipe* recipe = &engine.recorder->recipes.at(d.texture);
            // A scaled copy is traced back to the texture it was cut from, so the bare side does
            // its own scaling from the original pixels. One level is followed: load() cannot
            // handle a scaled recipe.
            if (auto* scaled = std::get_if<ScaledRecipe>(recipe)) {
                source = scaled->source;
                recipe = &engine.recorder->recipes.at(scaled->from);
            }
            SDL_Surface* original = load(*recipe);
            // SDL's linear stretch wants 32-bit surfaces of the same format on both sides, which
            // is why load() returns ARGB8888 as well.
            SDL_Surface* sized = SDL_CreateRGBSurfaceWithFormat(0, where.w, where.h, 32, SDL_PIXELFORMAT_ARGB8888);
            const SDL_Rect src{source.x, source.y, source.width, source.height};
            SDL_SoftStretchLinear(original, &src, sized, nullptr);
            SDL_FreeSurface(original);
            SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, sized);
            SDL_FreeSurface(sized);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            // The tint multiplies the texture's colours. Channels from 0 to 1 are cut down to
            // whole bytes: 0.5 gives 127.
            SDL_SetTextureColorMod(t, Uint8(d.tint.r * 255), Uint8(d.tint.g * 255), Uint8(d.tint.b * 255));
            SDL_SetTextureAlphaMod(t, Uint8(d.tint.a * 255));
            textures.push_back(t);
            // The recipe has been traced back by now, so a scaled frame of the sheet still counts
            // as a sprite.
            steps.push_back({t, where, d.tint, std::holds_alternative<ImageRecipe>(*recipe)});
        }
    }
    // The order matters: textures belong to the renderer, the renderer draws into the surface, and
    // fonts must be closed before SDL_ttf shuts down.
    ~BareScene() {
        for (SDL_Texture* t : textures)
            SDL_DestroyTexture(t);
        for (auto& [k, f] : fonts)
            TTF_CloseFont(f);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        TTF_Quit();
    }

    // The texture's source pixels as a 32-bit ARGB surface.
    SDL_Surface* load(const Recipe& recipe) {
        // The caller owns the surface that is returned and must free it.
        SDL_Surface* s = nullptr;
        if (auto* image = std::get_if<ImageRecipe>(&recipe)) {
            s = IMG_Load(image->path.c_str());
        } else if (auto* text = std::get_if<TextRecipe>(&recipe)) {
            const TextRequest& r = text->request;
            const std::string file = r.fontFile.empty() ? sim::defaultFontPath() : r.fontFile;
            // At least 1, so a requested size of 0.3, which rounds to 0, still opens a font.
            const int size = std::max(1, int(std::lround(r.pixelSize)));
            // A reference to the map's slot: a new key starts out null, and the font opened on the
            // next line is stored through it for later texts.
            TTF_Font*& font = fonts[{file, size}];
            if (!font) font = TTF_OpenFont(file.c_str(), size);
            // Rendered in white, so the colour modulation set on the texture gives the text its
            // colour.
            s = r.wrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, r.utf8.c_str(), {255, 255, 255, 255},
                                                                 Uint32(r.wrapWidth))
                                : TTF_RenderUTF8_Blended(font, r.utf8.c_str(), {255, 255, 255, 255});
        } else {
            // What remains must be a Bitmap; std::get throws on a scaled recipe, which the
            // constructor resolves before calling.
            const Bitmap& b = std::get<Bitmap>(recipe);
            s = SDL_CreateRGBSurfaceWithFormat(0, b.width, b.height, 32, SDL_PIXELFORMAT_RGBA32);
            // Copied row by row, because the bitmap has no padding while the surface's pitch may
            // include some.
            for (int y = 0; y < b.height; ++y)
                std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch, b.pixel(0, y), size_t(b.width) * 4);
        }
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        return argb;
    }

    void frame() {
        ++tick;
        // The offset is rounded to whole pixels to keep the copies 1:1. At a scale of 3, tick 7
        // moves the sprites by 21 pixels and tick 20 brings them back to 0.
        const int dx = int(std::lround(float(tick % 20) * scale)); // the sprites move as the engine's do
        SDL_SetRenderDrawColor(renderer, Uint8(clear.r * 255), Uint8(clear.g * 255), Uint8(clear.b * 255),
                               255);
        SDL_RenderClear(renderer);
        for (const Step& step : steps) {
            if (!step.texture) {
                SDL_SetRenderDrawColor(renderer, Uint8(step.tint.r * 255), Uint8(step.tint.g * 255),
                                       Uint8(step.tint.b * 255), Uint8(step.tint.a * 255));
                SDL_RenderFillRect(renderer, &step.where);
                continue;
            }
            // A copy, so the offset is added to the recorded position each time and does not pile
            // up in the step.
            SDL_Rect where = step.where;
            if (step.sprite) where.x += dx;
            SDL_RenderCopy(renderer, step.texture, nullptr, &where);
        }
        // SDL may hold draw calls back until the present, so it has to be part of the timed frame.
        SDL_RenderPresent(renderer);
    }
};

// Times update and step together. Without the update nothing would have changed, and the step
// would measure the unchanged case.
void BM_EngineFullFrame(benchmark::State& state) {
    EngineScene& scene = engineScene();
    for (auto _ : state) {
        scene.update();
        scene.runtime->step();
    }
    state.counters["quads"] = double(scene.recorder->frame.size());
    // Looks at the last iteration. A run marked with an error is also left out of the ratios by
    // RatioReporter.
    if (!scene.runtime->renderedLastStep()) state.SkipWithError("the frame was not drawn");
}
BENCHMARK(BM_EngineFullFrame)->Unit(benchmark::kMillisecond);

void BM_BareSdlFrame(benchmark::State& state) {
    EngineScene& engine = engineScene();
    // Draws a fresh frame for BareScene to copy. This and the building of the scene come before
    // the loop and are not timed.
    engine.update();
    engine.runtime->step();
    BareScene bare(engine);
    for (auto _ : state)
        bare.frame();
    state.counters["quads"] = double(bare.steps.size());
    // Comes after the loop, so saving the pictures does not count towards the frame time.
    if (const char* dir = std::getenv("SIM_BENCH_SHOTS")) {
        engine.runtime->saveStagePng(std::string(dir) + "/engine.png");
        IMG_SavePNG(bare.surface, (std::string(dir) + "/bare.png").c_str());
    }
}
BENCHMARK(BM_BareSdlFrame)->Unit(benchmark::kMillisecond);

void BM_EngineUnchangedFrame(benchmark::State& state) {
    EngineScene& scene = engineScene();
    // Draws whatever an earlier benchmark left changed, so the timed steps start from a settled
    // scene.
    scene.runtime->step();
    for (auto _ : state)
        scene.runtime->step();
    if (scene.runtime->renderedLastStep()) state.SkipWithError("an unchanged frame was drawn");
}
BENCHMARK(BM_EngineUnchangedFrame)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Leaves out failed runs and aggregates such as means; if a benchmark is repeated, its last
    // run is the one kept. The base class still prints the table.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Time per iteration by benchmark name, in each run's own time unit. All three benchmarks are
    // registered in milliseconds, so dividing one by another is sound; a different unit on one of
    // them would skew the ratios.
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.seconds;
    auto ratio = [&](const char* a, const char* b, const char* label, double goal) {
        // A benchmark that was filtered out or failed has no entry, and its ratios are then not
        // printed. Testing with count first keeps operator[] from adding a zero entry.
        if (!s.count(a) || !s.count(b) || s[b] <= 0) return;
        const double r = s[a] / s[b];
        // Missing a goal marks the line but does not change the exit code: 2.8 ms against 2.0 ms
        // prints 1.400 with the mark, and main still returns 0.
        std::printf("%s: %.3f (goal at most %.2f)%s\n", label, r, goal,
                    r <= goal ? "" : "  ** over the goal **");
    };
    ratio("BM_EngineFullFrame", "BM_BareSdlFrame", "engine frame / bare SDL frame", 1.3);
    ratio("BM_EngineUnchangedFrame", "BM_EngineFullFrame", "unchanged frame / full frame", 0.05);
    benchmark::Shutdown();
    return 0;
}
