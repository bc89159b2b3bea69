// What the game's frame benchmarks stand on: a 1080 x 1920 phone screen drawn by SDL's software
// renderer offscreen, and a runtime over it with a documents folder of its own. The benchmark owns
// the display for its whole run; a PhoneRuntime borrows it and removes its folder when it goes,
// after the runtime.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/BorrowedRenderBackend.hpp"
#include "engine/ResourceDir.hpp"
#include "engine/Runtime.hpp"
#include "engine/sim/SdlDisplay.hpp"

namespace bench {

inline constexpr int kPhoneWidth = 1080, kPhoneHeight = 1920;

// The offscreen display, or null with the benchmark marked skipped.
inline std::unique_ptr<engine::sim::SdlDisplay> openPhoneDisplay(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string error;
    auto display = engine::sim::SdlDisplay::open({.headless = true,
                                                  .softwareRenderer = true,
                                                  .width = kPhoneWidth,
                                                  .height = kPhoneHeight,
                                                  .title = "bench",
                                                  .defaultFont = ""},
                                                 error);
    if (!display) state.SkipWithError(("no display: " + error).c_str());
    return display;
}

class PhoneRuntime {
public:
    // `stem` names the documents folder, made fresh in the temporary folder.
    PhoneRuntime(engine::sim::SdlDisplay& display, const std::string& stem)
        : documents_(stem), runtime_(config(display, documents_.path)) {}

    engine::Runtime& runtime() { return runtime_; }

private:
    struct Folder {
        explicit Folder(const std::string& stem)
            : path(std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(::getpid()))) {
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        std::filesystem::path path;
    };

    static engine::RuntimeConfig config(engine::sim::SdlDisplay& display,
                                        const std::filesystem::path& documents) {
        engine::RuntimeConfig c;
        c.device.screenWidth = kPhoneWidth;
        c.device.screenHeight = kPhoneHeight;
        c.renderer = std::make_unique<engine::BorrowedRenderBackend>(display.backend());
        c.resourceDirectory = PLINKORA_RESOURCE_DIR;
        c.documentsDirectory = documents.string();
        c.clockStartEpochSeconds = 1'700'000'000.0;
        return c;
    }

    Folder documents_; // declared first: it outlives the runtime that writes into it
    engine::Runtime runtime_;
};

} // namespace bench
