/*
 * Simulates a push service that is given a callback at its start and then hands it notifications.
 * The registration runs beside this in its own object, which writes its log line when it
 * completes. Notifications are logged in every case but reach the callback only after init.
 */
#include "platform/push/PushNotifications.hpp"

#include <algorithm>
#include <cctype>

#include "engine/sim/PlatformLog.hpp"

namespace platform::push {

namespace {

constexpr std::string_view kSource = "pushNotifications";

// A lower-case UUID: groups of 8, 4, 4, 4 and 12 hexadecimal digits joined by hyphens.
bool isUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        // The hyphens follow the groups: 8, then 8+1+4 = 13, 18 and 23, which leaves 12 digits up
        // to the length of 36.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        // Without the cast a byte above 127 could reach isdigit as a negative number, which is
        // undefined.
        if (hyphen ? s[i] != '-' : !(std::isdigit((unsigned char)s[i]) || (s[i] >= 'a' && s[i] <= 'f')))
            return false;
    }
    return true;
}

bool isSenderNumber(const std::string& s) {
    return s.size() == 12 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit((unsigned char)c); });
}

} // namespace

PushNotifications::PushNotifications(engine::sim::PlatformLog& log,
                                     const engine::NetworkReachability* network)
    : log_(log), registration_(network, [this] { log_.write(kSource, "registered"); }) {}

// Only the results of the two checks are logged, not the ids, and a badly formed id does not stop
// the start.
void PushNotifications::init(const std::string& appId, const std::string& senderId, Callback callback) {
    callback_ = std::move(callback);
    started_ = true;
    // Online the registration goes with the start; offline it waits, and the log says when it leaves.
    nlohmann::json details = {{"appIdIsUuid", isUuid(appId)},
                              {"senderIdIs12Digits", isSenderNumber(senderId)}};
    if (!registration_.start()) details["waitingForNetwork"] = true;
    log_.write(kSource, "init", details);
}

void PushNotifications::deliver(const nlohmann::json& message, const nlohmann::json& additionalData,
                                bool isActive) {
    log_.write(kSource, "notification",
               {{"message", message},
                {"additionalData", additionalData},
                {"isActive", isActive},
                {"delivered", started_}});
    // A message that comes before init is not kept for a later one.
    if (started_ && callback_) callback_(message, additionalData, isActive);
}

} // namespace platform::push
