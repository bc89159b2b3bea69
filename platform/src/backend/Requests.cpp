/*
 * Turns a typed request into the JSON frame that is sent to the service. toJson visits the variant
 * twice: KindOf picks the value for "kind", then Fields adds the members of that request type. The
 * request id is not set here; Client::send adds it afterwards.
 */
#include "platform/backend/Requests.hpp"

#include "platform/backend/Protocol.hpp"

namespace platform::backend {

namespace {

// std::visit needs a match for each alternative, so a new request type has to be handled here and
// in Fields before the code compiles.
struct KindOf {
    std::string_view operator()(const DeviceAuthenticationRequest&) const {
        return protocol::kDeviceAuthentication;
    }
    std::string_view operator()(const AccountDetailsRequest&) const { return protocol::kAccountDetails; }
    std::string_view operator()(const ChangeUserDetailsRequest&) const {
        return protocol::kChangeUserDetails;
    }
    std::string_view operator()(const LeaderboardDataRequest&) const { return protocol::kLeaderboardData; }
    std::string_view operator()(const LeaderboardsEntriesRequest&) const {
        return protocol::kLeaderboardsEntries;
    }
    std::string_view operator()(const LogEventRequest&) const { return protocol::kLogEvent; }
    std::string_view operator()(const PushRegistrationRequest&) const { return protocol::kPushRegistration; }
};

struct Fields {
    // A reference, so the visitor writes straight into the caller's object, which must outlive the
    // visit.
    nlohmann::json& out;
    void operator()(const DeviceAuthenticationRequest& r) const {
        out["deviceId"] = r.deviceId;
        out["deviceOS"] = r.deviceOS;
        // When no name is given the key is left out altogether, not sent as null.
        if (r.displayName) out["displayName"] = *r.displayName;
    }
    // Nothing to add, but the visit still requires the overload; the frame carries just its kind.
    void operator()(const AccountDetailsRequest&) const {}
    void operator()(const ChangeUserDetailsRequest& r) const { out["displayName"] = r.displayName; }
    void operator()(const LeaderboardDataRequest& r) const {
        out["leaderboardShortCode"] = r.leaderboardShortCode;
        out["entryCount"] = r.entryCount;
        out["social"] = r.social;
    }
    void operator()(const LeaderboardsEntriesRequest& r) const { out["leaderboards"] = r.leaderboards; }
    void operator()(const LogEventRequest& r) const {
        out["eventKey"] = r.eventKey;
        out["attributes"] = r.attributes;
    }
    void operator()(const PushRegistrationRequest& r) const {
        out["deviceOS"] = r.deviceOS;
        out["pushId"] = r.pushId;
    }
};

} // namespace

std::string_view kindOf(const Request& request) {
    return std::visit(KindOf{}, request);
}

nlohmann::json toJson(const Request& request) {
    nlohmann::json out = {{"kind", kindOf(request)}};
    std::visit(Fields{out}, request);
    return out;
}

} // namespace platform::backend
