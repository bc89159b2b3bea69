// The outside services the hub drives itself: install attribution and push notifications. Each is
// a small interface that a platform stand-in implements; the hub creates each through the factory
// in ServiceFactories when it starts it and keeps it for the run. With no factory, nothing starts.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace game {

class AttributionService {
public:
    using Listener = std::function<void(const nlohmann::json&)>;
    virtual ~AttributionService() = default;
    // `apiKey` is absent where the platform has none (the simulator).
    virtual void init(Listener listener, const std::optional<std::string>& apiKey, bool userConsent) = 0;
};

class PushService {
public:
    // The message, its additional data, and whether the app was active.
    using Callback =
        std::function<void(const nlohmann::json& message, const nlohmann::json& data, bool isActive)>;
    virtual ~PushService() = default;
    virtual void init(const std::string& appId, const std::string& senderId, Callback callback) = 0;
};

} // namespace game
