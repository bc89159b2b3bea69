/*
 * Plays an ad network on timers: load draws whether an ad comes, show puts it on the display, and
 * each step is emitted as a slot event. A slot goes from Empty through Loading to Loaded; showing
 * a full-screen ad empties it, while a banner stays Loaded even after hide. The full-screen ad is
 * tracked in onScreen_, whose id lets late timers and taps see that their ad is gone. State is
 * updated before an event is emitted, because listeners call load and show from inside it.
 */
#include "platform/ads/SimulatedAdNetwork.hpp"

#include <cmath>

namespace platform::ads {

namespace {

uint64_t fnv1a(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

const char* titleOf(AdKind kind) {
    switch (kind) {
    case AdKind::Banner:
        return "Banner";
    case AdKind::Interstitial:
        return "Interstitial";
    case AdKind::Rewarded:
        return "Rewarded video";
    case AdKind::OfferWall:
        return "Offer wall";
    case AdKind::Survey:
        return "Survey";
    case AdKind::Poptart:
        return "Reward";
    }
    return "Ad";
}

const char* eventName(SlotEvent::What what) {
    switch (what) {
    case SlotEvent::What::Loaded:
        return "loaded";
    case SlotEvent::What::LoadFailed:
        return "loadFailed";
    case SlotEvent::What::Shown:
        return "shown";
    case SlotEvent::What::Clicked:
        return "clicked";
    case SlotEvent::What::Rewarded:
        return "rewarded";
    case SlotEvent::What::Closed:
        return "closed";
    }
    return "";
}

} // namespace

// key_ must be declared before behaviour_, and behaviour_ before rng_, since the later ones are
// built from the earlier. Mixing the key into the seed gives networks that share a seed different
// draws.
SimulatedAdNetwork::SimulatedAdNetwork(std::string key, std::string displayName, const AdNetworkHost& host)
    : key_(std::move(key)), displayName_(std::move(displayName)), host_(host),
      behaviour_(host.settings.forNetwork(key_)), rng_(behaviour_.seed ^ fnv1a(key_)) {}

// The display holds callbacks into this object, so whatever it still shows is taken down here; no
// Closed event is sent.
SimulatedAdNetwork::~SimulatedAdNetwork() {
    if (onScreen_) host_.display.hideFullscreen();
    for (auto& [name, slot] : slots_)
        if (slot.bannerUp) host_.display.hideBanner(displayName_);
}

// The weak pointer turns fn into a no-op once this network is destroyed, so callbacks may capture
// this.
void SimulatedAdNetwork::after(double delayMs, std::function<void()> fn) {
    host_.scheduler.after(delayMs, [alive = std::weak_ptr<int>(alive_), fn = std::move(fn)] {
        if (alive.lock()) fn();
    });
}

void SimulatedAdNetwork::log(std::string_view call, const nlohmann::json& details) const {
    if (host_.log) host_.log->write(key_, call, details);
}

void SimulatedAdNetwork::emit(SlotEvent::What what, const std::string& slot, AdKind kind, bool completed) {
    log("network",
        {{"event", eventName(what)}, {"slot", slot}, {"kind", kindName(kind)}, {"completed", completed}});
    if (listener_) listener_(SlotEvent{what, slot, kind, completed});
}

void SimulatedAdNetwork::start(std::function<void()> onStarted) {
    // A second start is ignored along with its callback.
    if (starting_ || started_) return;
    starting_ = true;
    after(behaviour_.startDelayMs, [this, onStarted = std::move(onStarted)] {
        starting_ = false;
        started_ = true;
        if (onStarted) onStarted();
    });
}

bool SimulatedAdNetwork::drawFill(AdKind kind) {
    const double rate = behaviour_.of(kind).fillRate;
    // Rates of 1 or more and of 0 or less are settled without using up a random number.
    if (rate >= 1) return true;
    if (rate <= 0) return false;
    // The top 53 bits, as many as a double holds exactly, are scaled to a value from 0 to just
    // below 1. With a rate of 0.25 a draw of 0.2 fills and one of 0.25 does not.
    const double draw = static_cast<double>(rng_() >> 11) * 0x1.0p-53;
    return draw < rate;
}

bool SimulatedAdNetwork::online() const {
    return engine::reachable(host_.network);
}

void SimulatedAdNetwork::load(const std::string& slot, AdKind kind) {
    Slot& s = slots_[slot];
    // Loading and Loaded slots ignore the call, so one request brings one answer.
    if (s.state != State::Empty) return;
    s.kind = kind;
    s.state = State::Loading;
    // The draw is made whatever the network, so that the fills after a reconnection stay the seed's.
    const bool filled = drawFill(kind);
    // Checked now and again when the answer is due; an outage that starts and ends between the two
    // goes unnoticed.
    const bool sent = online();
    after(behaviour_.of(kind).loadDelayMs, [this, slot, kind, filled, sent] {
        // A request that could not leave, or whose answer could not come back, brings no ad.
        const bool fills = filled && sent && online();
        Slot& s = slots_[slot];
        s.state = fills ? State::Loaded : State::Empty;
        emit(fills ? SlotEvent::What::Loaded : SlotEvent::What::LoadFailed, slot, kind);
    });
}

bool SimulatedAdNetwork::isLoaded(const std::string& slot) const {
    auto it = slots_.find(slot);
    return it != slots_.end() && it->second.state == State::Loaded;
}

bool SimulatedAdNetwork::isLoading(const std::string& slot) const {
    auto it = slots_.find(slot);
    return it != slots_.end() && it->second.state == State::Loading;
}

bool SimulatedAdNetwork::bannerShowing(const std::string& slot) const {
    auto it = slots_.find(slot);
    return it != slots_.end() && it->second.bannerUp;
}

std::optional<std::string> SimulatedAdNetwork::fullscreenSlot() const {
    if (!onScreen_) return std::nullopt;
    return onScreen_->slot;
}

// Returns false, without an event, when the slot is not Loaded or when a full-screen ad finds the
// display taken. The position matters for banners alone.
bool SimulatedAdNetwork::show(const std::string& slot, BannerPosition position) {
    auto it = slots_.find(slot);
    if (it == slots_.end() || it->second.state != State::Loaded) return false;
    Slot& s = it->second;
    if (s.kind != AdKind::Banner) return showFullscreen(slot, s);
    s.bannerUp = true;
    host_.display.showBanner({displayName_, displayName_ + " test banner", position}, [this, slot] {
        log("tap", {{"slot", slot}, {"button", "banner"}});
        emit(SlotEvent::What::Clicked, slot, AdKind::Banner);
    });
    emit(SlotEvent::What::Shown, slot, AdKind::Banner);
    return true;
}

bool SimulatedAdNetwork::showFullscreen(const std::string& slot, Slot& s) {
    // The display is asked rather than onScreen_, since another network may have an ad up there.
    // The slot stays Loaded for a later try.
    if (host_.display.fullscreenShowing()) return false;
    const uint64_t id = nextShowId_++;
    FullscreenView view{displayName_, s.kind, titleOf(s.kind)};
    if (s.kind == AdKind::Rewarded) {
        // A video starts with skip only; endVideo swaps it for close.
        view.closable = false;
        view.skippable = true;
        // Rounded up: a video of 4500 ms starts at 5, ticks down to 1 after four seconds and ends
        // at 4.5 s.
        view.countdownSeconds = static_cast<int>(std::ceil(behaviour_.videoMs / 1000.0));
    }
    const AdKind kind = s.kind;
    // Used up as soon as it is shown, so the next ad can load behind it.
    s.state = State::Empty;
    onScreen_ = OnScreen{slot, kind, id, view};
    FullscreenControls controls;
    controls.onClose = [this, id] {
        log("tap", {{"button", "close"}});
        // A video's close button shows only once it has ended, so a close is always after the end.
        closeFullscreen(id, true, "closed by the player");
    };
    controls.onSkip = [this, id] {
        log("tap", {{"button", "skip"}});
        closeFullscreen(id, false, "skipped by the player");
    };
    host_.display.showFullscreen(view, std::move(controls));
    emit(SlotEvent::What::Shown, slot, kind);

    if (kind == AdKind::Rewarded) {
        if (behaviour_.rewardedWatchedToEnd) {
            if (view.countdownSeconds > 1) after(1000, [this, id] { tickVideo(id); });
            after(behaviour_.videoMs, [this, id] { endVideo(id); });
        } else {
            // Left halfway, 2500 ms into a 5000 ms video, with no Rewarded event.
            after(behaviour_.videoMs / 2, [this, id] { closeFullscreen(id, false, "left by the player"); });
        }
    } else if (behaviour_.autoCloseMs > 0) {
        after(behaviour_.autoCloseMs, [this, id] { closeFullscreen(id, true, "closed by itself"); });
    }
    return true;
}

// Stops at 1 and leaves 0 to endVideo, so the text about the earned reward does not appear early.
void SimulatedAdNetwork::tickVideo(uint64_t id) {
    if (!onScreen_ || onScreen_->id != id || !onScreen_->view.skippable) return;
    if (onScreen_->view.countdownSeconds > 1) {
        onScreen_->view.countdownSeconds -= 1;
        host_.display.updateFullscreen(onScreen_->view);
    }
    if (onScreen_->view.countdownSeconds > 1) after(1000, [this, id] { tickVideo(id); });
}

void SimulatedAdNetwork::endVideo(uint64_t id) {
    if (!onScreen_ || onScreen_->id != id) return;
    onScreen_->view.countdownSeconds = 0;
    onScreen_->view.skippable = false;
    onScreen_->view.closable = true;
    host_.display.updateFullscreen(onScreen_->view);
    emit(SlotEvent::What::Rewarded, onScreen_->slot, onScreen_->kind, true);
    if (behaviour_.autoCloseMs > 0)
        after(behaviour_.autoCloseMs, [this, id] { closeFullscreen(id, true, "closed by itself"); });
}

void SimulatedAdNetwork::closeFullscreen(uint64_t id, bool completed, const char* why) {
    if (!onScreen_ || onScreen_->id != id) return;
    // Copied and cleared before the event, so a listener may show the next ad from its Closed
    // handler.
    const OnScreen closing = *onScreen_;
    onScreen_.reset();
    host_.display.hideFullscreen();
    log("close", {{"slot", closing.slot}, {"why", why}});
    emit(SlotEvent::What::Closed, closing.slot, closing.kind, completed);
}

// A full-screen ad closes as not completed and emits Closed; a banner goes without an event.
void SimulatedAdNetwork::hide(const std::string& slot) {
    if (onScreen_ && onScreen_->slot == slot) {
        closeFullscreen(onScreen_->id, false, "hidden by the app");
        return;
    }
    auto it = slots_.find(slot);
    if (it == slots_.end() || !it->second.bannerUp) return;
    it->second.bannerUp = false;
    host_.display.hideBanner(displayName_);
}

} // namespace platform::ads
