// The run: the one object that owns everything a running game uses (no globals). Its clock is
// advanced by hand: advance(ms) moves it on by one step of that length, step() by one frame (AppConfig's
// rate); the runner drives it from the wall clock or a simulated clock, tests step it without
// sleeping. Inside one step, in this order: tasks posted from other threads, the device's timers,
// the app's timers, transitions and scene fades, the frame event, the device's frame event, then a
// render when anything changed. While the app is suspended (another app, such as a full-screen ad, has the
// screen) only the device's timers run: the app's clock stands still and its posted tasks, timers,
// transitions, fades and frame events wait, while the device's clock goes on and the stage is still drawn.
// Input (touches, keys, application events) is handed in by the runner between steps. Every
// callback runs guarded (ErrorGuard): an unhandled error stops the run, which the runner reads
// from stopped().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/AppConfig.hpp"
#include "engine/Audio.hpp"
#include "engine/Device.hpp"
#include "engine/ErrorGuard.hpp"
#include "engine/Input.hpp"
#include "engine/NetworkReachability.hpp"
#include "engine/RenderBackend.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Signal.hpp"
#include "engine/Stage.hpp"
#include "engine/Suspension.hpp"
#include "engine/SystemServices.hpp"
#include "engine/Timer.hpp"
#include "engine/TouchDispatcher.hpp"
#include "engine/Transition.hpp"

namespace engine {

struct RuntimeConfig {
    DeviceProfile device;
    // The app's configuration; absent: the simulator's defaults for the device's screen.
    std::optional<AppConfig> app;
    std::unique_ptr<RenderBackend> renderer;  // null: a NullRenderBackend of the screen's size
    std::unique_ptr<AudioBackend> audio;      // null: a NullAudioBackend
    std::unique_ptr<SystemServices> system;   // null: a RecordingSystemServices
    std::string resourceDirectory = ".";      // the app's bundled files (images, sounds, texts)
    std::string documentsDirectory = ".";     // the app's writable files
    std::optional<nlohmann::json> launchArgs; // absent when launched without any
    // The wall clock at time 0 of the run, in seconds since the epoch; absent: the system's clock.
    std::optional<double> clockStartEpochSeconds;
};

struct FrameEvent {
    double timeMs = 0; // since the start of the run
    uint64_t frame = 0;
};

enum class Directory { Resources, Documents };

class Runtime {
public:
    explicit Runtime(RuntimeConfig config = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // --- the clock ---
    void advance(double ms);
    void step() { advance(frameMs()); }
    double frameMs() const { return app_.frameMs(); }
    // Steps frame by frame until ms have passed on the device's clock (the last step may be shorter).
    void runFor(double ms);
    double now() const { return nowMs_; } // the app's time: ms since the start, suspensions left out
    double deviceNow() const { return deviceNowMs_; } // ms since the start of the run, suspensions included
    uint64_t frameCount() const { return frames_; }   // the app's frames: none while it is suspended
    // Seconds since the epoch: the simulated start plus the device's time, or the system's clock.
    double wallClockSeconds() const;

    // --- suspension ---
    // The app is suspended from this call on: the first hold sends ApplicationSuspend at once, and
    // from the next step the app's part of each step waits (the step under way finishes). When the
    // last hold goes, ApplicationResume goes out and the app goes on where it stood.
    Suspension suspend();
    bool suspended() const { return suspensions_ > 0; }
    // Whether the last step drew a frame.
    bool renderedLastStep() const { return renderedLast_; }

    // --- the parts ---
    Stage& stage() { return *stage_; }
    SceneManager& scenes() { return *scenes_; }
    Timers& timers() { return *timers_; }
    // Timers of what runs outside the app (other apps, the system's own services) on the device's
    // clock; they go on while the app is suspended.
    Timers& deviceTimers() { return *deviceTimers_; }
    Transitions& transitions() { return *transitions_; }
    TouchDispatcher& touches() { return *touches_; }
    ErrorGuard& errors() { return errors_; }
    RenderBackend& renderer() { return *renderer_; }
    AudioBackend& audio() { return *audio_; }
    SystemServices& system() { return *system_; }

    // --- shortcuts in the manner of the scripting API ---
    [[nodiscard]] Timer performWithDelay(double ms, std::function<void()> fn, int iterations = 1) {
        return timers_->performWithDelay(ms, std::move(fn), iterations);
    }
    TransitionHandle to(const std::shared_ptr<DisplayObject>& object, TransitionParams params) {
        return transitions_->to(object, std::move(params));
    }
    void gotoScene(const std::string& name, SceneOptions options = {}) {
        scenes_->gotoScene(name, std::move(options));
    }
    void setFocus(const std::shared_ptr<DisplayObject>& object, int touchId = 0) {
        touches_->setFocus(object, touchId);
    }

    // --- events (every listener runs guarded) ---
    Connection addFrameListener(std::function<void(const FrameEvent&)> listener);
    // Every step, the app suspended or not, after the app's frame event: for what the device shows
    // over the app (its event carries the device's time).
    Connection addDeviceFrameListener(std::function<void(const FrameEvent&)> listener);
    // Touches that no display object takes.
    Connection addTouchListener(std::function<bool(const TouchEvent&)> listener);
    // A key listener returns true to take the key; the first that does ends the offer.
    Connection addKeyListener(std::function<bool(const KeyEvent&)> listener);
    // Keys for what the device shows over the app (a full-screen ad, which on a phone is another
    // app in front): offered before the app's listeners, and a key taken here never reaches them.
    Connection addDeviceKeyListener(std::function<bool(const KeyEvent&)> listener);
    Connection addSystemListener(std::function<void(const SystemEvent&)> listener);
    // Returns true when it has handled the error (the run then goes on).
    Connection addUnhandledErrorListener(std::function<bool(const ErrorEvent&)> listener) {
        return errors_.addListener(std::move(listener));
    }
    Connection addNetworkListener(std::function<void(std::optional<bool> connected)> listener);

    // --- input from the runner ---
    void touch(TouchEvent event);
    // True when a listener took the key; otherwise the runner does what the system would.
    bool key(const KeyEvent& event);
    void systemEvent(const SystemEvent& event);

    // Thread-safe: runs fn on the engine thread at the start of the next step.
    void post(std::function<void()> fn);

    // Whether an unhandled error has stopped the run.
    bool stopped() const { return errors_.stopped(); }

    // --- configuration, device and files ---
    const AppConfig& appConfig() const { return app_; }
    const DeviceProfile& device() const { return device_; }
    std::optional<bool> networkConnected() const { return network_.connected(); }
    void setNetworkConnected(std::optional<bool> connected);
    // What the stand-ins of the outside services consult; change it through setNetworkConnected.
    NetworkReachability& network() { return network_; }
    const std::optional<nlohmann::json>& launchArgs() const { return launchArgs_; }
    // The path of a file of the app's resources or documents (an absolute name stays as it is).
    std::string pathForFile(const std::string& name, Directory directory = Directory::Resources) const;
    const std::string& resourceDirectory() const { return resourceDir_; }
    const std::string& documentsDirectory() const { return documentsDir_; }

    // --- sound, system, pictures ---
    // A resources-relative sound; null when it cannot be loaded.
    std::shared_ptr<Sound> loadSound(const std::string& path);
    void playSound(const Sound& sound);
    bool openURL(const std::string& url) { return system_->openURL(url); }
    // The stage's current picture as a PNG file.
    bool saveStagePng(const std::string& path) { return stage_->savePng(path); }

private:
    void runPosted();
    void releaseSuspension();

    DeviceProfile device_;
    NetworkReachability network_;
    AppConfig app_;
    std::string resourceDir_, documentsDir_;
    std::optional<nlohmann::json> launchArgs_;
    std::optional<double> clockStart_;
    double nowMs_ = 0;
    double deviceNowMs_ = 0;
    uint64_t frames_ = 0;
    int suspensions_ = 0;
    std::shared_ptr<std::function<void()>> release_; // what each Suspension calls once
    bool renderedLast_ = false;

    ErrorGuard errors_;
    std::unique_ptr<RenderBackend> renderer_;
    std::unique_ptr<AudioBackend> audio_;
    std::unique_ptr<SystemServices> system_;
    std::unique_ptr<Stage> stage_;
    std::unique_ptr<Timers> timers_;
    std::unique_ptr<Timers> deviceTimers_;
    std::unique_ptr<Transitions> transitions_;
    std::unique_ptr<TouchDispatcher> touches_;
    std::unique_ptr<SceneManager> scenes_;
    Signal<const FrameEvent&> frame_, deviceFrame_;
    ListenerChain<KeyEvent> deviceKeys_, keys_;
    Signal<const SystemEvent&> system_events_;

    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
};

} // namespace engine
