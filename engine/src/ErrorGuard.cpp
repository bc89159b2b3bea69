/*
 * Offers an error message to the listeners and, if none of them handles it, prints it and records
 * that the program is to stop.
 */
#include "engine/ErrorGuard.hpp"

#include <iostream>

namespace engine {

void ErrorGuard::report(const std::string& message) noexcept {
    bool handled = false;
    // An error reported while the listeners are running skips them, since offering it again could
    // recurse without end.
    if (depth_ == 0) {
        ++depth_;
        handled = listeners_.offerWith([&](const auto& listener) {
            try {
                return listener(ErrorEvent{message});
            } catch (const std::exception& e) {
                std::cerr << "error in the unhandled-error listener: " << e.what() << "\n";
            } catch (...) {
                std::cerr << "error in the unhandled-error listener\n";
            }
            // A listener that threw counts as not having handled the error.
            return false;
        });
        --depth_;
    }
    if (handled) return;
    std::cerr << "Runtime error: " << message << std::endl;
    // The first unhandled message is kept; later ones are just printed.
    if (!stopped_) stopMessage_ = message;
    stopped_ = true;
}

} // namespace engine
