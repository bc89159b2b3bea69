/*
 * Gives the simulated sign-in services their common log source, network check and delayed answers,
 * whose timers are held in pending_ until they have run.
 */
#include "platform/signin/StandInClock.hpp"

#include <algorithm>

#include "engine/Runtime.hpp"
#include "engine/sim/PlatformLog.hpp"

namespace platform::signin {

StandInClock::StandInClock(std::string source, engine::Runtime& runtime, engine::sim::PlatformLog& log,
                           SignInBehaviour behaviour)
    : source_(std::move(source)), runtime_(runtime), log_(log), behaviour_(std::move(behaviour)) {}

bool StandInClock::offline() const {
    return !runtime_.network().reachable();
}

void StandInClock::logCall(const std::string& call, const nlohmann::json& details) {
    log_.write(source_, call, details);
}

void StandInClock::answerLater(Listener listener, nlohmann::json event) {
    // Finished timers are dropped before one is added, so the list does not grow with every call.
    std::erase_if(pending_, [](const engine::Timer& t) { return !t.active(); });
    pending_.push_back(runtime_.performWithDelay(
        behaviour_.answerDelayMs, [this, listener = std::move(listener), event = std::move(event)] {
            // Logged when the answer goes out, not when it is queued, and even without a listener.
            log_.write(source_, "answer", event);
            if (listener) listener(event);
        }));
}

} // namespace platform::signin
