// The desktop's screen: an SDL window (or, headless, an offscreen surface drawn by SDL's software
// renderer), the RenderBackend that draws into it, and the pump that turns the window's mouse,
// finger, key and window events into host events. The simulator's runner opens one for the run;
// every texture it hands out must be dropped before it closes. SDL stays behind this header.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ContentArea.hpp"
#include "engine/Input.hpp"
#include "engine/RenderBackend.hpp"

namespace engine::sim {

struct DisplayConfig {
    bool headless = false;         // offscreen surface, no window, always the software renderer
    bool softwareRenderer = false; // window mode: force SDL's software renderer
    int width = 360;               // the device's screen in pixels (the window's first size, unless
                                   // that is larger than the desktop: then scaled down to fit)
    int height = 640;
    std::string title = "plinkora";
    std::string defaultFont; // TTF used when a text names none; empty: the bundled DejaVu Sans
};

// What the window reports, already in the engine's terms.
struct HostEvent {
    // Exposed: the window needs the last frame shown again; Redraw: the last frame was lost and must
    // be drawn anew; Resized: the window changed size (the game's screen does not: it is zoomed).
    enum class Kind { Touch, Key, Quit, Suspend, Resume, Resized, Exposed, Redraw };
    Kind kind = Kind::Quit;
    TouchPhase touchPhase = TouchPhase::Began;
    float x = 0, y = 0; // content units
    int touchId = 0;    // 0 is the mouse, fingers count from 1
    KeyEvent key;
    int width = 0, height = 0; // Resized: the window's new size
};

class SdlDisplay {
public:
    // nullptr, with the reason in error, when SDL cannot give a window or renderer.
    static std::unique_ptr<SdlDisplay> open(const DisplayConfig& config, std::string& error);
    virtual ~SdlDisplay() = default;

    virtual RenderBackend& backend() = 0;
    // Events since the last call; touches are mapped from window pixels through the area's
    // letterbox. Headless there is no window and nothing to report.
    virtual std::vector<HostEvent> pollEvents(const ContentArea& area) = 0;
    // pollEvents once an event has come or timeoutMs have passed, sleeping meanwhile.
    virtual std::vector<HostEvent> waitEvents(const ContentArea& area, int timeoutMs) = 0;
    // Shows the last finished frame again (after the window was uncovered), without redrawing; false
    // when that frame is gone (the window changed size since) and a new one must be drawn.
    virtual bool refresh() = 0;
    // Waits for the vertical blank when the renderer presents with vsync.
    virtual bool vsync() const = 0;
    // Which renderer draws, and why when it was chosen over the GL driver (for the debug console).
    virtual std::string rendererName() const = 0;
};

// The default font bundled with the game.
std::string defaultFontPath();

} // namespace engine::sim
