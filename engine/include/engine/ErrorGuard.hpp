// The unhandled-error path of a run. Every listener, timer, transition completion, scene handler and
// posted task runs through run(): an exception escaping it goes to the unhandled-error listeners with
// its message. When one of them returns true the error counts as handled: the callback that raised it
// has ended and everything else goes on. Otherwise the message is printed to stderr and the run is
// marked stopped, a flag the runner reads to end the loop. Owned by the Runtime for the run.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "engine/ListenerChain.hpp"

namespace engine {

struct ErrorEvent {
    std::string message; // what() of the exception
};

class ErrorGuard {
public:
    // The listener returns true when it has handled the error.
    Connection addListener(std::function<bool(const ErrorEvent&)> listener) {
        return listeners_.connect(std::move(listener));
    }

    // Runs fn; false when it raised (the error has then been reported).
    template <typename Fn> bool run(Fn&& fn) noexcept {
        try {
            fn();
            return true;
        } catch (const std::exception& e) {
            report(e.what());
        } catch (...) {
            report("unknown error");
        }
        return false;
    }

    // Hands an error to the listeners; unhandled, it is printed and the run stops.
    void report(const std::string& message) noexcept;

    bool stopped() const { return stopped_; }
    const std::string& stopMessage() const { return stopMessage_; }

private:
    ListenerChain<ErrorEvent> listeners_;
    bool stopped_ = false;
    std::string stopMessage_;
    int depth_ = 0; // an error raised by an error listener is not offered again
};

} // namespace engine
