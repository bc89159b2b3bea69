/*
 * Offers one survey slot on the simulated network and reports its life to the listener as named
 * phases. The caller loads again after each close, since nothing here refills the slot. Load and
 * show are ignored until the start begun by init is done, and a show that fails is not reported.
 */
#include "platform/ads/Pollfish.hpp"

namespace platform::ads {

namespace {

constexpr const char* kSlot = "survey";

nlohmann::json record(const char* phase) {
    return {{"name", "pollfish"}, {"phase", phase}};
}

} // namespace

Pollfish::Pollfish(const AdNetworkHost& host) : SdkStandIn("pollfish", "Pollfish", host) {
    network_.setListener([this](const SlotEvent& e) { onNetwork(e); });
}

void Pollfish::init(Listener listener, const PollfishSettings& s) {
    logCall("init", {{"apiKey", redacted(s.apiKey)}, {"requestUUID", s.requestUUID}});
    if (settings_) return;
    settings_ = s;
    listener_ = std::move(listener);
    network_.start([this] { report(record("init")); });
}

void Pollfish::load(const PollfishLoadSettings& s) {
    logCall("load", {{"customMode", s.customMode}});
    // Counts the call even when the network has not started and the load is dropped.
    ++loads_;
    if (!network_.started()) return;
    network_.load(kSlot, AdKind::Survey);
}

bool Pollfish::isLoaded() const {
    const bool loaded = network_.isLoaded(kSlot);
    logCall("isLoaded", {{"answer", loaded}});
    return loaded;
}

void Pollfish::show() {
    logCall("show");
    if (network_.started()) network_.show(kSlot);
}

void Pollfish::hide() {
    logCall("hide");
    network_.hide(kSlot);
}

void Pollfish::onNetwork(const SlotEvent& e) {
    switch (e.what) {
    case SlotEvent::What::Loaded: {
        const nlohmann::json survey = {
            {"surveyClass", "Pollfish"},
            {"surveyIR", 80},
            {"surveyLOI", 5},
            {"surveyCPA", network_.behaviour().surveyPays ? kPayingSurveyPrice : 0},
            {"surveyPrice", network_.behaviour().surveyPays ? kPayingSurveyPrice : 0}};
        auto r = record("loaded");
        // The survey goes out as JSON text inside the record, not as a nested object.
        r["data"] = survey.dump();
        report(r);
        break;
    }
    case SlotEvent::What::LoadFailed:
        report(record("notAvailable"));
        break;
    case SlotEvent::What::Shown:
        report(record("displayed"));
        break;
    case SlotEvent::What::Clicked:
    case SlotEvent::What::Rewarded:
        break;
    case SlotEvent::What::Closed:
        // Completed comes before closed, and is left out when the app hid the survey, since hide
        // closes it with completed false.
        if (e.completed) report(record("completed"));
        report(record("closed"));
        break;
    }
}

} // namespace platform::ads
