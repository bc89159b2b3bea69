// What the entry `main` does, once per process: it prepares the display, makes the application
// context (and with it the hub), loads the sounds, registers its listeners for the application
// events and for unhandled errors, registers the scenes and opens the splash. The hub's start-up
// follows on the application-start event. The object it returns holds the context and the three
// listeners for the run; whoever runs the game keeps it until the run ends, before the runtime goes.
#pragma once

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/ErrorGuard.hpp"
#include "engine/Input.hpp"
#include "engine/Signal.hpp"
#include "game/helpers/serviceFactories.hpp"

namespace engine {
class Runtime;
}

namespace game {

struct Context;
struct UtilEvent;

struct StartupOptions {
    bool debug = false; // the hub's debug mode (off as shipped)
    ServiceFactories factories;
};

class Main {
public:
    Main(engine::Runtime& runtime, StartupOptions options);
    ~Main();
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    Context& context() { return *context_; }

    // The application events: the start runs the hub's start-up, a resume hides the status bar
    // and applies the system-UI rule again, everything else is ignored.
    void systemEvents(const engine::SystemEvent& event);
    // The hub's records reach it; it acts on none of them.
    void utilListener(const UtilEvent& event);
    // Reports the error to analytics and tells the engine it is handled, so the game goes on.
    bool unhandledErrorListener(const engine::ErrorEvent& event);

private:
    void prepareDisplay();

    engine::Runtime& runtime_;
    bool debug_;
    std::optional<nlohmann::json> launchArgs_;
    std::unique_ptr<Context> context_;
    engine::ScopedConnection systemListener_, errorListener_;
};

// Registers the game's scenes with the runtime's scene manager.
void registerScenes(Context& context);

} // namespace game
