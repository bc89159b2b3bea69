// The store-review prompt service of the platform: started with a callback, which it tells when
// the prompt is ready ({status "ready"}), and then told to show the prompt. The game scene makes
// one when it offers the prompt and owns it until it offers the next one.
// SimulatedStoreReview stands in for the phone's service in the desktop simulator: it writes each
// call to the platform log and reports "ready" on the next engine step (offline, never: the request
// for the prompt fails); in a window it also shows a plain prompt above everything, which the player
// closes with its button.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Group;
class Runtime;
namespace sim {
class PlatformLog;
}
} // namespace engine

namespace platform::storeReview {

struct ReviewEvent {
    std::string status; // "ready"
};

class StoreReviewService {
public:
    using Callback = std::function<void(const ReviewEvent&)>;
    virtual ~StoreReviewService() = default;
    virtual void init(Callback callback) = 0;
    virtual void show() = 0;
};

class SimulatedStoreReview : public StoreReviewService {
public:
    // `log` may be null (nothing is written); `drawPrompt` puts the prompt on screen.
    SimulatedStoreReview(engine::Runtime& runtime, engine::sim::PlatformLog* log, bool drawPrompt);
    ~SimulatedStoreReview() override;

    void init(Callback callback) override;
    void show() override;

    // The prompt on screen, or null.
    const std::shared_ptr<engine::Group>& prompt() const { return prompt_; }
    void closePrompt();

private:
    engine::Runtime& runtime_;
    engine::sim::PlatformLog* log_;
    bool drawPrompt_;
    Callback callback_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // the posted report checks it
    std::shared_ptr<engine::Group> prompt_;
};

} // namespace platform::storeReview
