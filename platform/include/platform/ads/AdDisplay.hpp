// Where the simulated ad networks put the ads they show: a banner along an edge of the screen and
// at most one full-screen ad (interstitial, rewarded video with its countdown, offer wall, survey,
// reward pop-up) above everything else. The networks drive all timing and only tell the display
// what to draw; the display reports the player's taps back. One display serves every network of a
// run and is owned with them. HeadlessAdDisplay only keeps the state (runs without a window, tests);
// StageAdDisplay draws on the engine's stage.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/ads/AdBehaviour.hpp"

namespace platform::ads {

enum class BannerPosition { Bottom, Top };

struct BannerView {
    std::string network; // display name of the network, "MoPub"
    std::string text;
    BannerPosition position = BannerPosition::Bottom;
};

struct FullscreenView {
    std::string network;
    AdKind kind = AdKind::Interstitial;
    std::string title;        // "Interstitial", "Rewarded video", ...
    bool closable = true;     // the close button shows at once (a video's shows once it has ended)
    bool skippable = false;   // a skip button that leaves a video before its end
    int countdownSeconds = 0; // a rewarded video's seconds left; 0: no countdown
};

struct FullscreenControls {
    std::function<void()> onClose; // the close button
    std::function<void()> onSkip;  // the skip button of a video
};

class AdDisplay {
public:
    virtual ~AdDisplay() = default;
    // A network has one banner; showing it again replaces it.
    virtual void showBanner(const BannerView& view, std::function<void()> onTap) = 0;
    virtual void hideBanner(const std::string& network) = 0;
    virtual bool fullscreenShowing() const = 0;
    virtual void showFullscreen(const FullscreenView& view, FullscreenControls controls) = 0;
    // Changes the full-screen ad in place (its countdown, its close button).
    virtual void updateFullscreen(const FullscreenView& view) = 0;
    virtual void hideFullscreen() = 0;
    // The device's back key. A full-screen ad takes it, as the ad in front does on a phone, and
    // closes as its close button would (a video whose close button is not up yet stays); true when
    // taken. Without one the key is not the display's.
    virtual bool pressBack() = 0;
};

class HeadlessAdDisplay : public AdDisplay {
public:
    void showBanner(const BannerView& view, std::function<void()> onTap) override;
    void hideBanner(const std::string& network) override;
    bool fullscreenShowing() const override { return fullscreen_.has_value(); }
    void showFullscreen(const FullscreenView& view, FullscreenControls controls) override;
    void updateFullscreen(const FullscreenView& view) override;
    void hideFullscreen() override;
    bool pressBack() override;

    const std::map<std::string, BannerView>& banners() const { return banners_; }
    const std::optional<FullscreenView>& fullscreen() const { return fullscreen_; }
    // The player's taps, for tests.
    void tapBanner(const std::string& network);
    void tapClose();
    void tapSkip();

private:
    std::map<std::string, BannerView> banners_;
    std::map<std::string, std::function<void()>> bannerTaps_;
    std::optional<FullscreenView> fullscreen_;
    FullscreenControls controls_;
};

} // namespace platform::ads
