/*
 * Simulates rewards tied to moments in the app: saving a moment loads a poptart, the app shows it,
 * and closing it delivers the content. moments_ holds the callbacks of loads under way and
 * showing_ those of poptarts on screen, both by slot name. Session and moment requests made after
 * init wait for the network's start. Results go to the callback given with each call, except
 * content, which goes to the content listener.
 */
#include "platform/ads/Kiip.hpp"

#include <cstdio>

namespace platform::ads {

namespace {

// Lets the app leave out callbacks: calling an empty std::function would throw.
void call(const std::function<void()>& fn) {
    if (fn) fn();
}

} // namespace

Kiip::Kiip(const AdNetworkHost& host) : SdkStandIn("kiip", "Kiip", host) {
    network_.setListener([this](const SlotEvent& e) { onNetwork(e); });
}

void Kiip::init(const std::string& appKey, const std::string& appSecret) {
    logCall("init", {{"appKey", redacted(appKey)}, {"appSecret", redacted(appSecret)}});
    if (initialised_) return;
    initialised_ = true;
    appKey_ = appKey;
    appSecret_ = appSecret;
    network_.start([this] { runStartedQueue(); });
}

void Kiip::setTestMode(bool on) {
    logCall("setProperty", {{"testMode", on}});
    testMode_ = on;
}

void Kiip::setShouldAutoRotate(bool on) {
    logCall("setProperty", {{"shouldAutoRotate", on}});
    autoRotate_ = on;
}

void Kiip::setContentListener(std::function<void(const KiipContent&)> listener) {
    logCall("setContentListener");
    contentListener_ = std::move(listener);
}

void Kiip::startSession(Done onFinished, Failed onFailed) {
    logCall("startSession");
    if (!initialised_) {
        // Posted with no delay instead of called here, so onFailed does not run inside
        // startSession.
        network_.after(0, [onFailed] {
            if (onFailed) onFailed("not initialised");
        });
        return;
    }
    whenStarted([this, onFinished] {
        inSession_ = true;
        network_.log("report", {{"session", "started"}});
        if (onFinished) onFinished();
    });
}

void Kiip::endSession(Done onFinished, Failed onFailed) {
    logCall("endSession");
    if (!initialised_) {
        network_.after(0, [onFailed] {
            if (onFailed) onFailed("not initialised");
        });
        return;
    }
    whenStarted([this, onFinished] {
        inSession_ = false;
        network_.log("report", {{"session", "ended"}});
        if (onFinished) onFinished();
    });
}

void Kiip::saveMoment(const std::string& momentId, double value,
                      std::function<void(const std::optional<KiipPoptart>&)> onFinished, Failed onFailed) {
    logCall("saveMoment", {{"momentId", momentId}, {"value", value}});
    if (!initialised_ || momentId.empty()) {
        // The flag is copied so the message tells the state at the time of the call, even if init
        // runs before the task does.
        network_.after(0, [onFailed, initialised = initialised_] {
            if (onFailed) onFailed(initialised ? "no moment id" : "not initialised");
        });
        return;
    }
    // The counter gives a slot of its own to each save, so the same moment saved twice brings two
    // separate answers.
    const std::string slot = "moment-" + std::to_string(nextMoment_++);
    moments_[slot] = {momentId, std::move(onFinished)};
    whenStarted([this, slot] { network_.load(slot, AdKind::Poptart); });
}

void Kiip::showPoptart(const KiipPoptart& poptart, KiipPoptartCallbacks callbacks) {
    logCall("showPoptart", {{"momentId", poptart.momentId}, {"poptart", poptart.handle}});
    if (!network_.isLoaded(poptart.handle)) return;
    // Stored before the show so that a Shown event arriving during the call finds its callbacks; a
    // refused show takes them out again.
    showing_[poptart.handle] = std::move(callbacks);
    if (!network_.show(poptart.handle)) showing_.erase(poptart.handle);
}

void Kiip::onNetwork(const SlotEvent& e) {
    switch (e.what) {
    case SlotEvent::What::Loaded:
    case SlotEvent::What::LoadFailed: {
        auto it = moments_.find(e.slot);
        if (it == moments_.end()) return;
        // Taken out of the map before the callback runs, since the app may save another moment
        // from inside it.
        Pending pending = std::move(it->second);
        moments_.erase(it);
        std::optional<KiipPoptart> poptart;
        // A load without an ad is still a finished save: onFinished gets an empty optional, and
        // onFailed is not used.
        if (e.what == SlotEvent::What::Loaded) poptart = KiipPoptart{pending.momentId, e.slot};
        network_.log("report", {{"moment", pending.momentId}, {"poptart", poptart ? e.slot : ""}});
        if (pending.onFinished) pending.onFinished(poptart);
        break;
    }
    case SlotEvent::What::Shown:
        if (auto it = showing_.find(e.slot); it != showing_.end()) call(it->second.onShowPoptart);
        break;
    case SlotEvent::What::Clicked:
    // A reward is not passed on here, because content is handed over when the poptart closes.
    case SlotEvent::What::Rewarded:
        break;
    case SlotEvent::What::Closed: {
        auto it = showing_.find(e.slot);
        if (it == showing_.end()) return;
        KiipPoptartCallbacks callbacks = std::move(it->second);
        showing_.erase(it);
        // The dismissal is told first and the content after it. The entry is already erased, so
        // the app may show another poptart from this callback.
        call(callbacks.onDismissPoptart);
        KiipContent content{"coins", std::nullopt, "", ""};
        // With a rewardQuantity of 0 the quantity stays unset, in the content and in the log.
        if (network_.behaviour().rewardQuantity > 0) content.quantity = network_.behaviour().rewardQuantity;
        content.transactionId = "kiip-tx-" + std::to_string(nextTransaction_++);
        // Room for 16 hex digits and the closing zero. Small hashes are padded, so 255 becomes
        // "00000000000000ff". std::hash need not give the same value in another run, so signatures
        // should not be compared between runs.
        char signature[17];
        std::snprintf(
            signature, sizeof signature, "%016llx",
            static_cast<unsigned long long>(std::hash<std::string>{}(content.transactionId + appKey_)));
        content.signature = signature;
        nlohmann::json logged = {{"content", content.content},
                                 {"transactionId", content.transactionId},
                                 {"signature", content.signature}};
        if (content.quantity) logged["quantity"] = *content.quantity;
        network_.log("report", logged);
        if (contentListener_) contentListener_(content);
        break;
    }
    }
}

} // namespace platform::ads
