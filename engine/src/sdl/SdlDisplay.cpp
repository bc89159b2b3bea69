/*
 * Opens what the engine draws to, either a picture in memory or a resizable window, and supplies
 * the host events that go with it. SdlDisplay::open settles the font and checks the size, then
 * builds one of the two displays, whose own open can stop part way, leaving the destructor to
 * release whatever was made. The window display picks a GL or software renderer and hands it to an
 * SdlRenderBackend, which then does the drawing and repainting. Events pass through a translator
 * that needs the current window size and the frame's place in it.
 */
#include "engine/sim/SdlDisplay.hpp"

#include <SDL.h>

#include <optional>

#include "engine/ResourceDir.hpp"
#include "sdl/GlDriver.hpp"
#include "sdl/GlProbe.hpp"
#include "sdl/SdlEvents.hpp"
#include "sdl/SdlRenderBackend.hpp"

namespace engine::sim {

namespace {

// SDL keeps only the latest error text, so call this straight after the failing call, before
// another SDL call can replace it.
std::string sdlError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

class OffscreenDisplay final : public SdlDisplay {
public:
    ~OffscreenDisplay() override {
        // The backend goes first: it destroys its frame texture while the renderer still exists,
        // and marks the renderer as gone so that textures still held elsewhere do not destroy
        // themselves later.
        backend_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        // The software renderer draws into this surface without owning it, so it is freed
        // separately, and last.
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool open(const DisplayConfig& config, std::string& error) {
        // Same pixel format as a desktop window surface, so offscreen frames match windowed ones.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, config.width, config.height, 32, SDL_PIXELFORMAT_RGB888);
        if (!surface_) return error = sdlError("offscreen surface"), false;
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!renderer_) return error = sdlError("software renderer"), false;
        // Given a surface, the backend takes its size from it and draws straight into it, with no
        // frame texture.
        backend_ = std::make_unique<sdl::SdlRenderBackend>(renderer_, surface_, config.width, config.height,
                                                           config.defaultFont);
        return true;
    }
    RenderBackend& backend() override { return *backend_; }
    std::vector<HostEvent> pollEvents(const ContentArea&) override { return {}; }
    // No event can cut the wait short, so a positive timeout is slept in full, which keeps a
    // caller's loop from spinning.
    std::vector<HostEvent> waitEvents(const ContentArea&, int timeoutMs) override {
        if (timeoutMs > 0) SDL_Delay(Uint32(timeoutMs));
        return {};
    }
    bool refresh() override { return true; }
    bool vsync() const override { return false; }
    std::string rendererName() const override { return "software (offscreen)"; }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<sdl::SdlRenderBackend> backend_;
};

class WindowDisplay final : public SdlDisplay {
public:
    // A probe that has not answered by then is taken as a driver not worth waiting for.
    static constexpr int kProbeTimeoutMs = 1500;

    ~WindowDisplay() override {
        backend_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    bool open(const DisplayConfig& config, std::string& error) {
        // The probe starts first and answers while the window is being made.
        std::optional<sdl::GlProbe> probe;
        const bool gpu = !config.softwareRenderer && sdl::hasGpuDevice();
        // The probe is local to open, so an early return also ends the child.
        if (gpu) probe.emplace(std::vector<std::string>{sdl::glProbeProgram()});
        // Fingers arrive as finger events; SDL's imitation mouse would send every touch twice.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        // SDL's software renderer would otherwise hand each frame to GL to show it, loading the GL
        // driver after all; the window's own surface shows it for less (a GPU renderer has no use for
        // that surface). Set in the environment, the user's word wins.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return error = sdlError("video"), false;
        videoReady_ = true;
        SDL_Rect desktop{};
        if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) desktop = {};
        const SDL_Rect place = sdl::placeWindow(config.width, config.height, desktop);
        window_ = SDL_CreateWindow(config.title.c_str(), place.x, place.y, place.w, place.h, SDL_WINDOW_RESIZABLE);
        if (!window_) return error = sdlError("window"), false;
        std::string drawingGl; // the GL driver's name, when a GL renderer draws
        if (config.softwareRenderer) {
            choice_ = "software (asked for)";
        } else {
            // The callback dereferences probe, which holds a value only when gpu is true.
            const sdl::RendererChoice choice =
                sdl::chooseRenderer(gpu, [&probe] { return probe->finish(kProbeTimeoutMs); });
            choice_ = choice.reason;
            if (choice.gl) {
                renderer_ = SDL_CreateRenderer(window_, -1,
                                               SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC |
                                                   SDL_RENDERER_TARGETTEXTURE);
                const std::string gl = renderer_ ? sdl::glRendererName(renderer_) : std::string();
                if (renderer_ && sdl::isSoftwareRasteriser(gl)) {
                    // The window's GL is not the probe's (a remote or virtual display): the CPU draws it.
                    SDL_DestroyRenderer(renderer_);
                    // A window takes one renderer at a time, so the GL one is destroyed first; the
                    // null pointer then leads to the software fallback below.
                    renderer_ = nullptr;
                    choice_ = "software (the window's GL driver, " + gl + ", draws on the CPU)";
                } else if (!renderer_) {
                    choice_ = "software (no GL renderer: " + std::string(SDL_GetError()) + ")";
                } else {
                    // If the window's driver gives no name, the probe's answer stands in for it.
                    drawingGl = gl.empty() ? choice.glRenderer : gl;
                }
            }
        }
        // Reached with no renderer when software was asked for, GL was not chosen, GL creation
        // failed, or GL turned out to draw on the CPU.
        if (!renderer_)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer_) return error = sdlError("renderer"), false;
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        // Vsync is only a request at creation, so the renderer's own report decides.
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        if (!drawingGl.empty()) choice_ = std::string(info.name ? info.name : "unknown") + " (" + drawingGl + ")";
        // The frame keeps the configured size even when the window opened smaller.
        backend_ = std::make_unique<sdl::SdlRenderBackend>(renderer_, nullptr, config.width, config.height,
                                                           config.defaultFont);
        return true;
    }
    RenderBackend& backend() override { return *backend_; }
    std::vector<HostEvent> pollEvents(const ContentArea& area) override {
        std::vector<HostEvent> events;
        sdl::WindowGeometry geometry = this->geometry();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // A resize makes the geometry stale, so events after it in the same batch are mapped
            // with the new size.
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                geometry = this->geometry();
            if (auto e = translator_.translate(event, area, geometry)) events.push_back(*e);
        }
        return events;
    }
    // The result can be empty after a timeout, or when the event that ended the wait translates to
    // nothing. A timeout of zero or less just polls.
    std::vector<HostEvent> waitEvents(const ContentArea& area, int timeoutMs) override {
        // Without an event argument SDL only waits; the event stays queued for pollEvents.
        if (timeoutMs > 0) SDL_WaitEventTimeout(nullptr, timeoutMs);
        return pollEvents(area);
    }
    // False means there is no kept frame to show, as when a frame drawn straight into the window
    // was lost to a resize; the caller must draw again.
    bool refresh() override { return backend_->refresh(); }
    bool vsync() const override { return vsync_; }
    std::string rendererName() const override { return choice_; }

private:
    // The fit is made in window coordinates because mouse events use them. A 1080x1920 frame in a
    // 540x1000 window shows at half size, 540x960, with 20 above and below.
    sdl::WindowGeometry geometry() const {
        sdl::WindowGeometry g;
        SDL_GetWindowSize(window_, &g.windowWidth, &g.windowHeight);
        g.frameWidth = backend_->outputSize().width;
        g.frameHeight = backend_->outputSize().height;
        g.frame = backend_->fitInto(g.windowWidth, g.windowHeight);
        return g;
    }

    // Set only once SDL's video has started, so the destructor never gives back a start that did
    // not happen.
    bool videoReady_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool vsync_ = false;
    std::string choice_;
    std::unique_ptr<sdl::SdlRenderBackend> backend_;
    sdl::EventTranslator translator_;
};

} // namespace

// The backend derives the bold face from this name, so DejaVuSans-Bold.ttf is looked for in the
// same directory.
std::string defaultFontPath() {
    return std::string(PLINKORA_RESOURCE_DIR) + "/fonts/DejaVuSans.ttf";
}

std::unique_ptr<SdlDisplay> SdlDisplay::open(const DisplayConfig& config, std::string& error) {
    DisplayConfig c = config;
    if (c.defaultFont.empty()) c.defaultFont = defaultFontPath();
    if (c.width <= 0 || c.height <= 0) {
        error = "display size must be positive";
        return nullptr;
    }
    if (c.headless) {
        auto display = std::make_unique<OffscreenDisplay>();
        if (!display->open(c, error)) return nullptr;
        return display;
    }
    auto display = std::make_unique<WindowDisplay>();
    if (!display->open(c, error)) return nullptr;
    return display;
}

} // namespace engine::sim
