// The ad display of a run with a stage: one group on the stage's root, kept above everything else
// the game puts there (dialogs and bars included), holding the banner at the bottom (or top) of the
// screen and the full-screen ad over the whole screen, which takes every touch while it is up. As
// on a phone, where the ad is another app in front of the game, the game is suspended while a
// full-screen ad is up and resumes as it closes, before the network reports the close. Owned by whoever owns
// the ad networks, inside the Runtime's life; its group leaves the stage with it. While a full-screen
// ad is up it also takes every key before the game sees it, the back key closing the ad.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/Runtime.hpp"
#include "platform/ads/AdDisplay.hpp"

namespace platform::ads {

class StageAdDisplay : public AdDisplay {
public:
    static constexpr float kBannerWidth = 320;
    static constexpr float kBannerHeight = 50;

    explicit StageAdDisplay(engine::Runtime& runtime);
    ~StageAdDisplay() override;
    StageAdDisplay(const StageAdDisplay&) = delete;
    StageAdDisplay& operator=(const StageAdDisplay&) = delete;

    void showBanner(const BannerView& view, std::function<void()> onTap) override;
    void hideBanner(const std::string& network) override;
    bool fullscreenShowing() const override { return view_.has_value(); }
    void showFullscreen(const FullscreenView& view, FullscreenControls controls) override;
    void updateFullscreen(const FullscreenView& view) override;
    void hideFullscreen() override;
    bool pressBack() override;

    const std::shared_ptr<engine::Group>& layer() const { return layer_; }

private:
    void keepOnTop();
    void drawBanner();
    void drawFullscreen();
    // A touch listener that runs action when a touch on it ends, and takes every phase.
    engine::DisplayObject::TouchListener button(std::function<void()> action);

    engine::Runtime& runtime_;
    std::shared_ptr<engine::Group> layer_, bannerGroup_, fullscreenGroup_;
    engine::ScopedConnection frame_, keys_;
    std::set<std::string> keysHeld_; // pressed while a full-screen ad was up, not yet released
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    struct Banner {
        BannerView view;
        std::function<void()> onTap;
        uint64_t order;
    };
    std::map<std::string, Banner> banners_;
    uint64_t bannerOrder_ = 0;
    std::optional<FullscreenView> view_;
    FullscreenControls controls_;
    engine::Suspension appAway_; // held while a full-screen ad is up
};

} // namespace platform::ads
