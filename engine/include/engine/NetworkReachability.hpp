// Whether the device can reach anything beyond itself, as its system reports it: connected, not
// connected (flight mode, no signal), or unknown (a device that cannot tell). The stand-ins of the
// outside services and the backend client's connector consult it: a remote is unreachable only
// while the device reports "not connected". The Runtime owns the one of a run and is the only one
// that changes it; a change reaches the listeners at once, on the engine thread, and listeners may
// come and go during that dispatch.
#pragma once

#include <functional>
#include <optional>

#include "engine/Signal.hpp"

namespace engine {

class NetworkReachability {
public:
    using Listener = std::function<void(std::optional<bool> connected)>;

    explicit NetworkReachability(std::optional<bool> connected) : connected_(connected) {}
    NetworkReachability(const NetworkReachability&) = delete;
    NetworkReachability& operator=(const NetworkReachability&) = delete;

    std::optional<bool> connected() const { return connected_; }
    bool reachable() const { return connected_ != std::optional<bool>(false); }
    // Only a change is reported.
    void set(std::optional<bool> connected) {
        if (connected == connected_) return;
        connected_ = connected;
        changed_.emit(connected);
    }
    // Listening changes nothing of it, so readers may listen through a const reference.
    Connection addListener(Listener listener) const { return changed_.connect(std::move(listener)); }

private:
    std::optional<bool> connected_;
    mutable Signal<std::optional<bool>> changed_;
};

// Whether a remote can be reached from a device that may have no reachability object (a stand-in
// built without one): with none it always can.
inline bool reachable(const NetworkReachability* network) {
    return !network || network->reachable();
}

} // namespace engine
