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
