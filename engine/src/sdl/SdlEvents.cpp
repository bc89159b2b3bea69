/*
 * Turns one SDL event into at most one host event, and works out where a window and the frame
 * inside it go. translate filters the events and hands pointer positions to touch, which maps them
 * through the geometry the caller passes in. The pressed button, the fingers that are down and the
 * suspended flag carry over between calls, so events must arrive in SDL's order; a move or release
 * without its press yields nullopt.
 */
#include "sdl/SdlEvents.hpp"

#include <algorithm>

namespace engine::sdl {

using sim::HostEvent;

namespace {
HostEvent hostEvent(HostEvent::Kind kind) {
    HostEvent e;
    e.kind = kind;
    return e;
}
} // namespace

std::optional<std::string> keyName(SDL_Keycode key) {
    // SDL keycodes for letters and digits follow ASCII order, so SDLK_c, 2 past SDLK_a, becomes
    // "c".
    if (key >= SDLK_a && key <= SDLK_z) return std::string(1, char('a' + (key - SDLK_a)));
    if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, char('0' + (key - SDLK_0)));
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return "back";
    case SDLK_SPACE:
        return "space";
    case SDLK_UP:
        return "up";
    case SDLK_DOWN:
        return "down";
    case SDLK_LEFT:
        return "left";
    case SDLK_RIGHT:
        return "right";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return "enter";
    default:
        return std::nullopt;
    }
}

SDL_FRect fitFrame(int frameWidth, int frameHeight, int windowWidth, int windowHeight) {
    // The smaller ratio lets both sides fit: a 1000x2000 frame in a 500x500 window has ratios 0.5
    // and 0.25, so it shows at 250x500 with x = 125 and y = 0. The frame's sides must be nonzero.
    const float scale = std::min(float(windowWidth) / float(frameWidth), float(windowHeight) / float(frameHeight));
    const float w = float(frameWidth) * scale, h = float(frameHeight) * scale;
    return {(float(windowWidth) - w) / 2, (float(windowHeight) - h) / 2, w, h};
}

SDL_Rect placeWindow(int width, int height, const SDL_Rect& desktop) {
    if (desktop.w <= 0 || desktop.h <= 0 || (width <= desktop.w && height <= desktop.h))
        return {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), width, height};
    const double scale = std::min(double(desktop.w) / width, double(desktop.h) / height);
    // A 1000x2000 window on a 1600x1000 desktop at 0,0 scales by 0.5 to 500x1000 and opens at x =
    // 550. The floor of 1 keeps a very thin window from vanishing.
    const int w = std::max(1, int(width * scale)), h = std::max(1, int(height * scale));
    return {desktop.x + (desktop.w - w) / 2, desktop.y + (desktop.h - h) / 2, w, h};
}

HostEvent EventTranslator::touch(TouchPhase phase, int id, float windowX, float windowY,
                                 const ContentArea& area, const WindowGeometry& geometry) const {
    // The frame may be zoomed inside the window: undo that, then the game's letterbox.
    const float zoom = geometry.frame.w > 0 ? float(geometry.frameWidth) / geometry.frame.w : 1;
    HostEvent e = hostEvent(HostEvent::Kind::Touch);
    e.touchPhase = phase;
    e.touchId = id;
    // With the frame at x = 125 and 250 wide for 1000 frame pixels, zoom is 4, so window x 250 is
    // frame pixel 500. One zoom serves both axes as long as the rectangle keeps the frame's shape,
    // as fitFrame's does.
    e.x = area.toContentX((windowX - geometry.frame.x) * zoom);
    e.y = area.toContentY((windowY - geometry.frame.y) * zoom);
    return e;
}

std::optional<HostEvent> EventTranslator::translate(const SDL_Event& event, const ContentArea& area,
                                                    const WindowGeometry& geometry) {
    switch (event.type) {
    case SDL_QUIT:
        return hostEvent(HostEvent::Kind::Quit);
    case SDL_MOUSEBUTTONDOWN:
        // SDL also makes mouse events out of touches; the finger cases report those, so taking
        // them here would double the touch.
        if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID || mouseDown_)
            return std::nullopt;
        mouseDown_ = true;
        return touch(TouchPhase::Began, 0, float(event.button.x), float(event.button.y), area, geometry);
    case SDL_MOUSEMOTION:
        if (!mouseDown_ || event.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
        return touch(TouchPhase::Moved, 0, float(event.motion.x), float(event.motion.y), area, geometry);
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID || !mouseDown_)
            return std::nullopt;
        mouseDown_ = false;
        return touch(TouchPhase::Ended, 0, float(event.button.x), float(event.button.y), area, geometry);
    case SDL_FINGERDOWN: {
        // A finger keeps the number from its press; a second press of one already down is dropped.
        auto [it, added] = fingers_.emplace(event.tfinger.fingerId, nextFinger_);
        if (!added) return std::nullopt;
        ++nextFinger_;
        // SDL gives finger positions as fractions of the window, hence the scaling.
        return touch(TouchPhase::Began, it->second, event.tfinger.x * float(geometry.windowWidth),
                     event.tfinger.y * float(geometry.windowHeight), area, geometry);
    }
    case SDL_FINGERMOTION: {
        auto it = fingers_.find(event.tfinger.fingerId);
        if (it == fingers_.end()) return std::nullopt;
        return touch(TouchPhase::Moved, it->second, event.tfinger.x * float(geometry.windowWidth),
                     event.tfinger.y * float(geometry.windowHeight), area, geometry);
    }
    case SDL_FINGERUP: {
        auto it = fingers_.find(event.tfinger.fingerId);
        if (it == fingers_.end()) return std::nullopt;
        const int id = it->second;
        fingers_.erase(it);
        // With fingers 1 and 2 down, lifting 1 and pressing again gives 3, so two held fingers do
        // not share a number; counting restarts once none is down.
        if (fingers_.empty()) nextFinger_ = 1;
        return touch(TouchPhase::Ended, id, event.tfinger.x * float(geometry.windowWidth),
                     event.tfinger.y * float(geometry.windowHeight), area, geometry);
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A held key repeats on the desktop; a phone sends one down and one up.
        if (event.key.repeat) return std::nullopt;
        auto name = keyName(event.key.keysym.sym);
        if (!name) return std::nullopt;
        HostEvent e = hostEvent(HostEvent::Kind::Key);
        e.key.keyName = *name;
        e.key.phase = event.type == SDL_KEYDOWN ? KeyPhase::Down : KeyPhase::Up;
        return e;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The flag pairs the events: repeated focus losses give one Suspend, and a gain
            // without a loss gives no Resume.
            if (suspended_) return std::nullopt;
            suspended_ = true;
            return hostEvent(HostEvent::Kind::Suspend);
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (!suspended_) return std::nullopt;
            suspended_ = false;
            return hostEvent(HostEvent::Kind::Resume);
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            HostEvent e = hostEvent(HostEvent::Kind::Resized);
            // The size comes from the geometry, so the caller must have updated it before this
            // call.
            e.width = geometry.windowWidth;
            e.height = geometry.windowHeight;
            return e;
        }
        case SDL_WINDOWEVENT_EXPOSED:
            return hostEvent(HostEvent::Kind::Exposed);
        default:
            return std::nullopt;
        }
    default:
        return std::nullopt;
    }
}

} // namespace engine::sdl
