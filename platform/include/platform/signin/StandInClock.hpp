// The part the three sign-in stand-ins share: the run's platform log, the behaviour of the run,
// whether the device is offline (a step that needs the service's server then fails), and answers
// that arrive later on the engine clock, never inside the call that asked for them. Each
// service owns one; an answer still waiting when its service goes is dropped with it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Timer.hpp"
#include "platform/signin/SignInBehaviour.hpp"

namespace engine {
class Runtime;
namespace sim {
class PlatformLog;
}
} // namespace engine

namespace platform::signin {

class StandInClock {
public:
    using Listener = std::function<void(const nlohmann::json& event)>;

    StandInClock(std::string source, engine::Runtime& runtime, engine::sim::PlatformLog& log,
                 SignInBehaviour behaviour);

    const SignInBehaviour& behaviour() const { return behaviour_; }
    bool offline() const;
    // One line per call the app makes.
    void logCall(const std::string& call, const nlohmann::json& details = nlohmann::json::object());
    // Hands the event to the listener after the behaviour's delay, logging it as it goes.
    void answerLater(Listener listener, nlohmann::json event);

private:
    std::string source_;
    engine::Runtime& runtime_;
    engine::sim::PlatformLog& log_;
    SignInBehaviour behaviour_;
    std::vector<engine::Timer> pending_;
};

} // namespace platform::signin
