// Stand-in for the analytics service's SDK: it can detect the app's version by itself, starts with
// a game key and a game secret, and sends design events (an event id) and error events (a severity
// and a message). It writes each call to the platform log; the key and the secret appear there only
// as their lengths. Reports made before the start are dropped, as the real SDK drops them. Owned
// by the analytics module for the run.
#pragma once

#include <string>
#include <string_view>

namespace engine::sim {
class PlatformLog;
}

namespace platform::analytics {

enum class Severity { Debug, Info, Warning, Error, Critical };

std::string_view severityName(Severity severity);

class AnalyticsSdk {
public:
    // `appVersion` is what the SDK finds when it detects the version by itself.
    AnalyticsSdk(engine::sim::PlatformLog& log, std::string appVersion);

    void configureAutoDetectAppVersion(bool enabled);
    void initialize(const std::string& gameKey, const std::string& gameSecret);
    void addDesignEvent(const std::string& eventId);
    void addErrorEvent(Severity severity, const std::string& message);

    bool initialized() const { return initialized_; }

private:
    engine::sim::PlatformLog& log_;
    std::string appVersion_;
    bool detectVersion_ = false;
    bool initialized_ = false;
};

} // namespace platform::analytics
