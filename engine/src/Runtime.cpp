/*
 * Puts the engine's parts together and moves them on step by step. advance() keeps two clocks: the
 * device clock runs on through a suspension, while the app clock stands still, and with it the
 * timers, transitions, scenes and posted tasks. Frame, system and network listeners run under
 * errors_, and advance() asks stopped() between its parts, so that an error ends the step there.
 * Rendering comes last, once the step's handlers have made their changes.
 */
#include "engine/Runtime.hpp"

#include <chrono>
#include <filesystem>

#include "engine/NullRenderBackend.hpp"

namespace engine {

// network_ and app_ read device_ rather than config.device, which has been moved from by then, so
// device_ must stay declared before them in the class.
Runtime::Runtime(RuntimeConfig config)
    : device_(std::move(config.device)), network_(device_.networkConnected),
      app_(config.app ? std::move(*config.app)
                      : AppConfig::simulatorDefaults(device_.screenWidth, device_.screenHeight)),
      resourceDir_(std::move(config.resourceDirectory)), documentsDir_(std::move(config.documentsDirectory)),
      launchArgs_(std::move(config.launchArgs)), clockStart_(config.clockStartEpochSeconds),
      renderer_(std::move(config.renderer)), audio_(std::move(config.audio)),
      system_(std::move(config.system)) {
    if (!renderer_)
        renderer_ = std::make_unique<NullRenderBackend>(PixelSize{device_.screenWidth, device_.screenHeight});
    if (!audio_) audio_ = std::make_unique<NullAudioBackend>();
    if (!system_) system_ = std::make_unique<RecordingSystemServices>();
    stage_ = std::make_unique<Stage>(*renderer_, StageConfig{device_.screenWidth, device_.screenHeight,
                                                             device_.safeAreaTop, resourceDir_, app_.content,
                                                             app_.scale, app_.imageSuffixes});
    timers_ = std::make_unique<Timers>(errors_);
    // Advanced by the device clock, so these go on while timers_, which the scenes use, stands
    // still in a suspension.
    deviceTimers_ = std::make_unique<Timers>(errors_);
    transitions_ = std::make_unique<Transitions>(errors_);
    touches_ = std::make_unique<TouchDispatcher>(*stage_, errors_);
    scenes_ = std::make_unique<SceneManager>(*stage_, errors_, *timers_);
    // A fade that stands still under a suspension must not keep the touches from what covers it.
    touches_->setBlocked([this] { return !suspended() && scenes_->isTransitioning(); });
    release_ = std::make_shared<std::function<void()>>([this] { releaseSuspension(); });
}

Runtime::~Runtime() {
    release_.reset(); // holds still out there do nothing from now on
    // Scenes and their views go first: their destructors may still cancel timers and transitions.
    scenes_.reset();
    touches_.reset();
    transitions_.reset();
    deviceTimers_.reset();
    timers_.reset();
    // Last, since the scene manager and the touch dispatcher were built on it. renderer_ is a
    // member and outlives this body, so the stage can still drop its textures while their backend
    // exists.
    stage_.reset();
}

void Runtime::advance(double ms) {
    if (stopped()) return;
    // Negative and NaN steps become 0, so neither clock runs backwards; a step of 0 still goes
    // through the whole sequence.
    const double dt = std::max(0.0, ms);
    deviceNowMs_ += dt;
    renderedLast_ = false;
    // Whether the app runs is settled for the whole step: a suspension that begins inside it lets
    // the step finish, a resume inside it lets the app go on from the next one.
    const bool appRuns = !suspended();
    if (appRuns) {
        nowMs_ += dt;
        ++frames_;
        touches_->now = nowMs_;
        // Once an error has stopped the run nothing more of the step runs.
        runPosted();
        if (stopped()) return;
    }
    deviceTimers_->advance(deviceNowMs_);
    if (stopped()) return;
    if (appRuns) {
        timers_->advance(nowMs_);
        if (stopped()) return;
        transitions_->advance(nowMs_);
        if (stopped()) return;
        scenes_->advance(nowMs_);
        if (stopped()) return;
        frame_.emit(FrameEvent{nowMs_, frames_});
        if (stopped()) return;
    }
    deviceFrame_.emit(FrameEvent{deviceNowMs_, frames_});
    if (stopped()) return;
    touches_->cancelDetachedFocus();
    if (stopped()) return;
    renderedLast_ = stage_->render();
}

// Cuts the time into frames with a shorter last one: with frameMs() at 16, runFor(40) advances by
// 16, 16 and 8. The 1e-9 keeps a rounding remainder from costing one more tiny step.
void Runtime::runFor(double ms) {
    const double end = deviceNowMs_ + ms;
    while (!stopped() && deviceNowMs_ + 1e-9 < end)
        advance(std::min(frameMs(), end - deviceNowMs_));
}

// With a start time set, the clock follows the device steps and a run is repeatable: a start of
// 1000 gives 1002.5 after 2500 ms. Otherwise the system's clock is read, whatever advance() was
// given.
double Runtime::wallClockSeconds() const {
    if (clockStart_) return *clockStart_ + deviceNowMs_ / 1000.0;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

Connection Runtime::addFrameListener(std::function<void(const FrameEvent&)> listener) {
    return frame_.connect(
        [this, fn = std::move(listener)](const FrameEvent& e) { errors_.run([&] { fn(e); }); });
}

Connection Runtime::addDeviceFrameListener(std::function<void(const FrameEvent&)> listener) {
    return deviceFrame_.connect(
        [this, fn = std::move(listener)](const FrameEvent& e) { errors_.run([&] { fn(e); }); });
}

Connection Runtime::addTouchListener(std::function<bool(const TouchEvent&)> listener) {
    return touches_->addGlobalListener(std::move(listener));
}

Connection Runtime::addKeyListener(std::function<bool(const KeyEvent&)> listener) {
    return keys_.connect(std::move(listener));
}

Connection Runtime::addSystemListener(std::function<void(const SystemEvent&)> listener) {
    return system_events_.connect(
        [this, fn = std::move(listener)](const SystemEvent& e) { errors_.run([&] { fn(e); }); });
}

Connection Runtime::addNetworkListener(std::function<void(std::optional<bool>)> listener) {
    return network_.addListener(
        [this, fn = std::move(listener)](std::optional<bool> c) { errors_.run([&] { fn(c); }); });
}

void Runtime::touch(TouchEvent event) {
    if (stopped()) return;
    touches_->now = nowMs_;
    touches_->dispatch(std::move(event));
}

Connection Runtime::addDeviceKeyListener(std::function<bool(const KeyEvent&)> listener) {
    return deviceKeys_.connect(std::move(listener));
}

// Device listeners are asked first, and a key they take does not reach the app's. A listener that
// fails counts as having taken the key.
bool Runtime::key(const KeyEvent& event) {
    if (stopped()) return false;
    auto offer = [&](const auto& listener) {
        bool taken = false;
        if (!errors_.run([&] { taken = listener(event); })) return true;
        return taken;
    };
    return deviceKeys_.offerWith(offer) || keys_.offerWith(offer);
}

void Runtime::systemEvent(const SystemEvent& event) {
    if (stopped()) return;
    system_events_.emit(event);
}

// The lock lets other threads call this. The task runs in the next step that finds the app
// running, so it waits out a suspension.
void Runtime::post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(fn));
}

void Runtime::runPosted() {
    std::vector<std::function<void()>> tasks;
    {
        // The lock covers just the swap: a task may then call post() itself, and what it adds runs
        // in a later step.
        std::lock_guard lock(postMutex_);
        tasks.swap(posted_);
    }
    for (auto& t : tasks)
        errors_.run(t);
}

void Runtime::setNetworkConnected(std::optional<bool> connected) {
    network_.set(connected);
}

// Holds are counted: with two out, the first alone announces the suspension and the release of the
// last announces the resume. The count is already raised when the listeners run. After a stop the
// counting goes on without events.
Suspension Runtime::suspend() {
    if (suspensions_++ == 0 && !stopped())
        system_events_.emit(SystemEvent{SystemEventType::ApplicationSuspend});
    return Suspension(release_);
}

void Runtime::releaseSuspension() {
    if (suspensions_ == 0) return;
    if (--suspensions_ == 0 && !stopped())
        system_events_.emit(SystemEvent{SystemEventType::ApplicationResume});
}

// An absolute name ignores the directory, an empty base leaves the name as it is, and an empty
// name gives the directory itself. With resourceDir_ at "/res", "a.png" becomes "/res/a.png".
std::string Runtime::pathForFile(const std::string& name, Directory directory) const {
    if (!name.empty() && std::filesystem::path(name).is_absolute()) return name;
    const std::string& base = directory == Directory::Documents ? documentsDir_ : resourceDir_;
    if (base.empty()) return name;
    if (name.empty()) return base;
    return (std::filesystem::path(base) / name).string();
}

std::shared_ptr<Sound> Runtime::loadSound(const std::string& path) {
    return audio_->loadSound(pathForFile(path, Directory::Resources));
}

void Runtime::playSound(const Sound& sound) {
    audio_->play(sound);
}

} // namespace engine
