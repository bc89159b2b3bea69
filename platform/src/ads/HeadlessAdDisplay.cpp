/*
 * Holds the ads on show as plain state, drawing nothing, and lets a caller play the player's taps.
 * Show calls store a view with its callbacks, hide calls drop both, and taps run the stored
 * callbacks.
 */
#include "platform/ads/AdDisplay.hpp"

namespace platform::ads {

void HeadlessAdDisplay::showBanner(const BannerView& view, std::function<void()> onTap) {
    banners_[view.network] = view;
    bannerTaps_[view.network] = std::move(onTap);
}

void HeadlessAdDisplay::hideBanner(const std::string& network) {
    banners_.erase(network);
    bannerTaps_.erase(network);
}

void HeadlessAdDisplay::showFullscreen(const FullscreenView& view, FullscreenControls controls) {
    fullscreen_ = view;
    controls_ = std::move(controls);
}

void HeadlessAdDisplay::updateFullscreen(const FullscreenView& view) {
    // An update that comes after the ad was hidden is ignored, so it cannot bring the ad back
    // without controls.
    if (fullscreen_) fullscreen_ = view;
}

void HeadlessAdDisplay::hideFullscreen() {
    fullscreen_.reset();
    controls_ = {};
}

void HeadlessAdDisplay::tapBanner(const std::string& network) {
    if (auto it = bannerTaps_.find(network); it != bannerTaps_.end() && it->second) {
        auto tap = it->second; // the tap may hide the banner
        tap();
    }
}

void HeadlessAdDisplay::tapClose() {
    if (fullscreen_ && fullscreen_->closable && controls_.onClose) {
        // Run from a copy, since onClose may call hideFullscreen, which clears controls_.
        auto close = controls_.onClose;
        close();
    }
}

bool HeadlessAdDisplay::pressBack() {
    if (!fullscreen_) return false;
    // Back counts as handled even when the ad is not closable yet and stays up.
    tapClose();
    return true;
}

void HeadlessAdDisplay::tapSkip() {
    if (fullscreen_ && fullscreen_->skippable && controls_.onSkip) {
        auto skip = controls_.onSkip;
        skip();
    }
}

} // namespace platform::ads
