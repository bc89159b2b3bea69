#include "platform/ads/SdkStandIn.hpp"

namespace platform::ads {

SdkStandIn::SdkStandIn(std::string key, std::string displayName, const AdNetworkHost& host)
    : network_(std::move(key), std::move(displayName), host) {}

// Only a view of the table is passed in, so the array behind it must outlive this object.
SdkStandIn::SdkStandIn(std::string key, std::string displayName, const AdNetworkHost& host,
                       std::string recordName, std::span<const AdTypeName> adTypes)
    : network_(std::move(key), std::move(displayName), host), recordName_(std::move(recordName)),
      adTypes_(adTypes) {}

// The match is exact, case included; an unknown name gives nullopt, and callers then leave the
// network alone.
std::optional<AdKind> SdkStandIn::kindOf(const std::string& adType) const {
    for (const auto& [name, kind] : adTypes_)
        if (adType == name) return kind;
    return std::nullopt;
}

nlohmann::json SdkStandIn::slotRecord(const char* phase, const std::string& type) const {
    return {{"name", recordName_}, {"phase", phase}, {"type", type}};
}

void SdkStandIn::reportShowFailedLater(const std::string& adType) {
    auto r = slotRecord("failed", adType);
    r["isError"] = true;
    // Goes through the scheduler, so the listener is not called from inside the caller's show.
    reportLater(r);
}

bool SdkStandIn::answerLoaded(std::string_view call, const std::string& adType) const {
    const bool loaded = kindOf(adType) && network_.isLoaded(adType);
    logCall(call, {{"adType", adType}, {"answer", loaded}});
    return loaded;
}

void SdkStandIn::reportSlot(const SlotEvent& e, const SlotPhases& phases) {
    switch (e.what) {
    case SlotEvent::What::Loaded:
        report(slotRecord(phases.loaded, e.slot));
        break;
    case SlotEvent::What::LoadFailed: {
        auto r = slotRecord(phases.failed, e.slot);
        r["isError"] = true;
        report(r);
        break;
    }
    case SlotEvent::What::Shown:
        report(slotRecord(phases.displayed, e.slot));
        break;
    case SlotEvent::What::Clicked:
        report(slotRecord(phases.clicked, e.slot));
        break;
    case SlotEvent::What::Rewarded:
        report(slotRecord(phases.rewarded, e.slot));
        break;
    case SlotEvent::What::Closed:
        report(slotRecord(phases.closed, e.slot));
        break;
    }
}

// Keeps the text out of the log but shows whether one was given: "abcd" becomes "[4 characters]",
// and an empty one stays empty.
std::string SdkStandIn::redacted(const std::string& secret) {
    if (secret.empty()) return "";
    return "[" + std::to_string(secret.size()) + " characters]";
}

void SdkStandIn::report(const nlohmann::json& event) {
    network_.log("report", event);
    if (listener_) listener_(event);
}

void SdkStandIn::reportLater(nlohmann::json event) {
    network_.after(0, [this, event = std::move(event)] { report(event); });
}

void SdkStandIn::whenStarted(std::function<void()> fn) {
    if (network_.started())
        fn();
    else
        startQueue_.push_back(std::move(fn));
}

void SdkStandIn::runStartedQueue() {
    // Moved out first, so a function that queues another does not change the list being walked.
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& fn : queue)
        fn();
}

} // namespace platform::ads
