/*
 * Simulates a store's review prompt. init keeps the callback and, when online, reports through it
 * from a posted task that the prompt is ready; show can draw a box over the stage, which stays
 * until its button is touched or the object is destroyed. prompt_ holds the drawn group and also
 * marks that one is open. Posted tasks and the button's listener may run after the object is gone,
 * so they check alive_ through a weak pointer before using it.
 */
#include "platform/storeReview/StoreReview.hpp"

#include "engine/Display.hpp"
#include "engine/Runtime.hpp"
#include "engine/sim/PlatformLog.hpp"

namespace platform::storeReview {

namespace {
constexpr const char* kSource = "storeReview";
}

SimulatedStoreReview::SimulatedStoreReview(engine::Runtime& runtime, engine::sim::PlatformLog* log,
                                           bool drawPrompt)
    : runtime_(runtime), log_(log), drawPrompt_(drawPrompt) {}

// The flag is cleared first, so a task still queued finds it false or expired and leaves the
// object alone.
SimulatedStoreReview::~SimulatedStoreReview() {
    *alive_ = false;
    closePrompt();
}

void SimulatedStoreReview::init(Callback callback) {
    callback_ = std::move(callback);
    // The prompt comes from the store's server: offline the request fails and it never gets ready.
    if (!runtime_.network().reachable()) {
        if (log_) log_->write(kSource, "init", {{"error", "the network is not available"}});
        return;
    }
    if (log_) log_->write(kSource, "init");
    // A phone's service answers later, never inside the start call.
    std::weak_ptr<bool> alive = alive_;
    runtime_.post([this, alive] {
        auto a = alive.lock();
        // callback_ is read when the task runs, so a second init before that replaces the listener
        // for both ready events.
        if (!a || !*a || !callback_) return;
        if (log_) log_->write(kSource, "ready");
        callback_(ReviewEvent{"ready"});
    });
}

void SimulatedStoreReview::show() {
    if (log_) log_->write(kSource, "show");
    // A show while the prompt is open is logged but draws no second one.
    if (!drawPrompt_ || prompt_) return;
    engine::Stage& stage = runtime_.stage();
    const float W = float(stage.contentWidth()), H = float(stage.contentHeight());
    prompt_ = engine::newGroup(stage.root());
    auto veil = engine::newRect(*prompt_, W / 2, H / 2, W, H);
    veil->setFillColor(engine::Color{0, 0, 0, 0.4f});
    veil->addTouchListener([](const engine::TouchEvent&) { return true; });
    // The box reaches 75 above and below the middle; the button, centred 40 below it and 36 high,
    // covers 22 to 58 and so lies inside.
    auto box = engine::newRoundedRect(*prompt_, W / 2, H / 2, W * 0.75f, 150, 12);
    box->setFillColor(engine::Color{0.96f, 0.96f, 0.96f, 1});
    engine::TextOptions title;
    title.text = "Enjoying the game?";
    title.bold = true;
    title.fontSize = 17;
    title.x = W / 2;
    title.y = H / 2 - 45;
    engine::newText(*prompt_, title)->setFillColor(engine::kBlack);
    engine::TextOptions body;
    body.text = "Rate it in the store (simulated).";
    body.fontSize = 13;
    body.x = W / 2;
    body.y = H / 2 - 15;
    engine::newText(*prompt_, body)->setFillColor(engine::Color{0.3f, 0.3f, 0.3f, 1});
    auto button = engine::newRoundedRect(*prompt_, W / 2, H / 2 + 40, 120, 36, 8);
    button->setFillColor(engine::Color{0.2f, 0.45f, 0.9f, 1});
    engine::TextOptions close;
    close.text = "Not now";
    close.bold = true;
    close.fontSize = 15;
    close.x = W / 2;
    close.y = H / 2 + 40;
    engine::newText(*prompt_, close)->setFillColor(engine::kWhite);
    std::weak_ptr<bool> alive = alive_;
    button->addTouchListener([this, alive](const engine::TouchEvent& e) {
        auto a = alive.lock();
        if (!a || !*a) return true;
        if (e.phase == engine::TouchPhase::Ended) {
            if (log_) log_->write(kSource, "closed");
            // Removing the prompt inside its own touch: let the dispatch finish first.
            runtime_.post([this, alive] {
                if (auto b = alive.lock(); b && *b) closePrompt();
            });
        }
        return true;
    });
}

void SimulatedStoreReview::closePrompt() {
    // Having nothing to close is normal: the destructor calls this in any case, and two touches
    // can post it twice.
    if (!prompt_) return;
    prompt_->removeSelf();
    prompt_.reset();
}

} // namespace platform::storeReview
