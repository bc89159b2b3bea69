/*
 * Works by moments rather than by loaded ads: show saves a moment, the SDK may answer with a
 * pop-up, and a reward comes back separately through the content listener. Nothing links that
 * reward to the moment that led to it. Sessions begin at init and can be started and ended again
 * from outside.
 */
#include "game/helpers/adsProviders/kiip.hpp"

namespace game {

void KiipAdapter::init(const AdProviderOptions& o) {
    options = o;
    sdk_.init(options.id, keyOf("interstitial"));
    sdk_.setTestMode(options.debug);
    sdk_.setShouldAutoRotate(false);
    // The listener is set before the session starts, so content handed over from then on finds it
    // in place.
    sdk_.setContentListener(guarded([this](const platform::ads::KiipContent& c) { adListener(c); }));
    sdk_.startSession([] {}, [](const std::string&) {});
}

void KiipAdapter::adListener(const platform::ads::KiipContent& c) {
    if (options.debug)
        adsConsoleLine("+++++Kiip:\t" + c.content + "\t" + (c.quantity ? std::to_string(*c.quantity) : "") +
                       "\t" + c.transactionId + "\t" + c.signature);
    // Content without a quantity sends no record, but a quantity of 0 is present and sends a
    // reward with amount 0.
    if (!c.quantity) return;
    auto r = record(providerName, std::nullopt, "reward");
    r.amount = static_cast<double>(*c.quantity);
    dispatch(r);
}

bool KiipAdapter::show(const std::string& adType, const std::optional<nlohmann::json>& opt) {
    if (adType != "interstitial" || !opt || !opt->is_object()) return false;
    const auto momentId = textOf(*opt, "momentId");
    const auto value = opt->find("momentValue");
    // A momentValue of 3 passes, while "3" as text is refused, as is a request without a momentId.
    if (!momentId || value == opt->end() || !value->is_number()) return false;
    sdk_.saveMoment(*momentId, value->get<double>(),
                    guarded([this](const std::optional<platform::ads::KiipPoptart>& poptart) {
                        // Every display callback of the pop-up is left empty: the game has nothing to do
                        // then.
                        if (poptart) sdk_.showPoptart(*poptart, {});
                    }),
                    [](const std::string&) {});
    // The moment is Kiip's own affair; the next network may still show its interstitial.
    return false;
}

void KiipAdapter::sessionStart() {
    sdk_.startSession([] {}, [](const std::string&) {});
}

void KiipAdapter::sessionEnd() {
    sdk_.endSession([] {}, [](const std::string&) {});
}

} // namespace game
