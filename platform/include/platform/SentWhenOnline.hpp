// One report that a stand-in sends its server once it is started: at once when the device can reach
// the server, else as soon as the network comes back (then `onLateSend` runs, once). Without a
// network object the server is always reachable. Owned by the stand-in; its listener ends with it.
#pragma once

#include <functional>
#include <utility>

#include "engine/NetworkReachability.hpp"

namespace platform {

class SentWhenOnline {
public:
    SentWhenOnline(const engine::NetworkReachability* network, std::function<void()> onLateSend)
        : network_(network), onLateSend_(std::move(onLateSend)) {
        if (network_)
            networkBack_ = network_->addListener([this](std::optional<bool>) {
                if (!armed_ || sent_ || !network_->reachable()) return;
                sent_ = true;
                onLateSend_();
            });
    }
    SentWhenOnline(const SentWhenOnline&) = delete;
    SentWhenOnline& operator=(const SentWhenOnline&) = delete;

    // The stand-in has started: whether the report went at once.
    bool start() {
        armed_ = true;
        sent_ = engine::reachable(network_);
        return sent_;
    }
    bool sent() const { return sent_; }

private:
    const engine::NetworkReachability* network_;
    std::function<void()> onLateSend_;
    engine::ScopedConnection networkBack_;
    bool armed_ = false;
    bool sent_ = false;
};

} // namespace platform
