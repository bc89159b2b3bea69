// Stand-in for the Kiip SDK: a start with the app key and secret, the test-mode and auto-rotate
// properties, sessions, moments saved with a value (each may bring a reward pop-up, a "poptart"),
// showing a pop-up with its display callbacks, and the content callback through which a reward
// that the player has claimed reaches the app (content, quantity, transaction id, signature).
// A pop-up's reward is handed to the content callback when the pop-up is dismissed. Owned by
// AdNetworks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/ads/SdkStandIn.hpp"

namespace platform::ads {

struct KiipContent {
    std::string content;
    std::optional<int64_t> quantity;
    std::string transactionId;
    std::string signature;
};

struct KiipPoptart {
    std::string momentId;
    std::string handle;
};

// Every display callback of a pop-up; each may be left empty.
struct KiipPoptartCallbacks {
    std::function<void()> onShowPoptart, onDismissPoptart;
    std::function<void()> onShowNotification, onDismissNotification, onClickNotification;
    std::function<void()> onShowModal, onDismissModal;
    std::function<void()> onShowVideo, onDismissVideo;
};

class Kiip : public SdkStandIn {
public:
    using Done = std::function<void()>;
    using Failed = std::function<void(const std::string& error)>;

    explicit Kiip(const AdNetworkHost& host);

    void init(const std::string& appKey, const std::string& appSecret);
    void setTestMode(bool on);
    void setShouldAutoRotate(bool on);
    void setContentListener(std::function<void(const KiipContent&)> listener);
    void startSession(Done onFinished, Failed onFailed);
    void endSession(Done onFinished, Failed onFailed);
    // onFinished gets the moment's pop-up, or nothing when the moment brings no reward.
    void saveMoment(const std::string& momentId, double value,
                    std::function<void(const std::optional<KiipPoptart>&)> onFinished, Failed onFailed);
    void showPoptart(const KiipPoptart& poptart, KiipPoptartCallbacks callbacks);

    bool initialised() const { return initialised_; }
    std::optional<bool> testMode() const { return testMode_; }
    std::optional<bool> shouldAutoRotate() const { return autoRotate_; }
    bool inSession() const { return inSession_; }
    const std::string& appKey() const { return appKey_; }
    const std::string& appSecret() const { return appSecret_; }

private:
    void onNetwork(const SlotEvent& e);

    bool initialised_ = false, inSession_ = false;
    std::string appKey_, appSecret_;
    std::optional<bool> testMode_, autoRotate_;
    std::function<void(const KiipContent&)> contentListener_;
    struct Pending {
        std::string momentId;
        std::function<void(const std::optional<KiipPoptart>&)> onFinished;
    };
    std::map<std::string, Pending> moments_;              // by slot, while the moment loads
    std::map<std::string, KiipPoptartCallbacks> showing_; // by slot, while its pop-up is up
    int nextMoment_ = 1, nextTransaction_ = 1;
};

} // namespace platform::ads
