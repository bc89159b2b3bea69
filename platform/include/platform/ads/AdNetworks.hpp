// The ad network SDKs of one run: one stand-in per SDK, each made on first use, all sharing the
// run's clock, display, platform log and behaviour settings. The app's context owns it for the run
// and hands it to the ad adapters, which keep references to the SDKs they drive; it must outlive
// them (or, as the app does, both end together at the end of the run, when no clock runs).
#pragma once

#include <memory>

#include "platform/ads/AdMob.hpp"
#include "platform/ads/AppLovin.hpp"
#include "platform/ads/Appnext.hpp"
#include "platform/ads/Appodeal.hpp"
#include "platform/ads/FacebookAudience.hpp"
#include "platform/ads/IronSource.hpp"
#include "platform/ads/Kiip.hpp"
#include "platform/ads/MoPub.hpp"
#include "platform/ads/Pollfish.hpp"
#include "platform/ads/StartApp.hpp"
#include "platform/ads/Supersonic.hpp"
#include "platform/ads/Vungle.hpp"

namespace platform::ads {

class AdNetworks {
public:
    explicit AdNetworks(AdNetworkHost host) : host_(std::move(host)) {}
    AdNetworks(const AdNetworks&) = delete;
    AdNetworks& operator=(const AdNetworks&) = delete;

    MoPub& mopub() { return get(mopub_); }
    IronSource& ironSource() { return get(ironSource_); }
    Appodeal& appodeal() { return get(appodeal_); }
    AdMob& admob() { return get(admob_); }
    AppLovin& appLovin() { return get(appLovin_); }
    Appnext& appnext() { return get(appnext_); }
    FacebookAudience& facebookAudience() { return get(facebook_); }
    Kiip& kiip() { return get(kiip_); }
    Pollfish& pollfish() { return get(pollfish_); }
    StartApp& startApp() { return get(startApp_); }
    Supersonic& supersonic() { return get(supersonic_); }
    Vungle& vungle() { return get(vungle_); }

    AdScheduler& scheduler() { return host_.scheduler; }
    AdDisplay& display() { return host_.display; }

private:
    template <typename Sdk> Sdk& get(std::unique_ptr<Sdk>& slot) {
        if (!slot) slot = std::make_unique<Sdk>(host_);
        return *slot;
    }

    AdNetworkHost host_;
    std::unique_ptr<MoPub> mopub_;
    std::unique_ptr<IronSource> ironSource_;
    std::unique_ptr<Appodeal> appodeal_;
    std::unique_ptr<AdMob> admob_;
    std::unique_ptr<AppLovin> appLovin_;
    std::unique_ptr<Appnext> appnext_;
    std::unique_ptr<FacebookAudience> facebook_;
    std::unique_ptr<Kiip> kiip_;
    std::unique_ptr<Pollfish> pollfish_;
    std::unique_ptr<StartApp> startApp_;
    std::unique_ptr<Supersonic> supersonic_;
    std::unique_ptr<Vungle> vungle_;
};

} // namespace platform::ads
