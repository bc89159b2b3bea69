// Turns SDL's window events into host events in the engine's terms: the left mouse button is touch
// 0 (moves count only while it is held), fingers are touches 1 and up, positions go from window
// pixels to content units through the letterbox, keys get the engine's names, and focus changes
// become suspend and resume. One per window, owned by the display; it remembers which touches are
// down and whether the app is suspended.
#pragma once

#include <SDL.h>

#include <map>
#include <optional>
#include <string>

#include "engine/ContentArea.hpp"
#include "engine/sim/SdlDisplay.hpp"

namespace engine::sdl {

// The engine's name of a key, or nullopt for a key the game never hears.
std::optional<std::string> keyName(SDL_Keycode key);

struct WindowGeometry {
    int windowWidth = 0, windowHeight = 0; // window coordinates (what mouse events use)
    SDL_FRect frame{};                     // where the frame is shown, in window coordinates
    int frameWidth = 0, frameHeight = 0;   // the frame's pixels (the device's screen)
};

// Where the frame shows in a window of the given size: as large as fits, centred (window coordinates).
SDL_FRect fitFrame(int frameWidth, int frameHeight, int windowWidth, int windowHeight);

// Where a window for a frame of width x height pixels opens: at that size, centred on the desktop, or
// scaled down to fit the desktop's usable area (keeping the frame's shape) when it is larger. The
// frame keeps its size either way; it is zoomed into the window like any other window size.
SDL_Rect placeWindow(int width, int height, const SDL_Rect& desktop);

class EventTranslator {
public:
    std::optional<sim::HostEvent> translate(const SDL_Event& event, const ContentArea& area,
                                            const WindowGeometry& geometry);

private:
    sim::HostEvent touch(TouchPhase phase, int id, float windowX, float windowY, const ContentArea& area,
                         const WindowGeometry& geometry) const;

    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = 1;
    bool suspended_ = false;
};

} // namespace engine::sdl
