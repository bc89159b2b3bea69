/*
 * Offers a survey only when it is loaded and worth something. The start report requests the first
 * survey, each loaded report decides whether it pays, and the display of a survey withdraws the
 * offer. surverWithMoney carries that decision from the listener to isAvailable, which show relies
 * on.
 */
#include "game/helpers/adsProviders/pollfish.hpp"

#include "engine/JsonReader.hpp"

namespace game {

namespace {

// Only a survey whose details are JSON text with a price above 0 pays.
bool pays(const nlohmann::json& event) {
    const auto text = event.is_object() && event.contains("data") && event["data"].is_string()
                          ? event["data"].get<std::string>()
                          : std::string();
    const auto survey = engine::readJson(text).value;
    if (!survey || !survey->is_object()) return false;
    auto price = survey->find("surveyPrice");
    // The price must be a JSON number: 30 pays, while 0, a negative price or "30" as text does
    // not.
    return price != survey->end() && price->is_number() && price->get<double>() > 0;
}

} // namespace

void PollfishAdapter::init(const AdProviderOptions& o) {
    options = o;
    sdk_.init(guarded([this](const nlohmann::json& e) { adListener(e); }), {options.id, options.userId});
}

void PollfishAdapter::adListener(const nlohmann::json& event) {
    debugPrint("+++++Pollfish:", event);
    const std::string phase = textOf(event, "phase").value_or("");
    if (phase == "init") {
        isReady = true;
        sdk_.load({true});
    } else if (phase == "loaded") {
        surverWithMoney = pays(event);
    } else if (phase == "displayed") {
        // The survey on screen is used up, so no further poll is offered until another loaded
        // report brings one that pays.
        surverWithMoney = false;
    } else if (phase == "closed") {
        // Only data is filled in here; every other field of the record keeps its default.
        AdsEvent r;
        r.data = "NONE";
        dispatch(r);
    }
}

bool PollfishAdapter::isAvailable(const std::string& adType) {
    // The flag is tested before the SDK is asked, so a survey that does not pay is refused even
    // when loaded, and that refusal requests no new one.
    if (adType != "poll" || !surverWithMoney) return false;
    const bool loaded = sdk_.isLoaded();
    if (!loaded) sdk_.load({true});
    return loaded;
}

bool PollfishAdapter::show(const std::string& adType, const std::optional<nlohmann::json>&) {
    if (!isAvailable(adType) || !isReady) return false;
    sdk_.show();
    return true;
}

void PollfishAdapter::hide(const std::string& adType) {
    if (adType == "poll") sdk_.hide();
}

} // namespace game
