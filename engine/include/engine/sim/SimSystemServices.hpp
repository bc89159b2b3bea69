// The system services of the desktop simulator: opening a URL (in a window run, the desktop's
// browser through xdg-open; headless, nowhere) and the status-bar and system-UI calls a phone would
// act on. Every call goes to the platform log. The runner creates it for the Runtime, which owns it.
#pragma once

#include <string>

#include "engine/SystemServices.hpp"
#include "engine/sim/PlatformLog.hpp"

namespace engine::sim {

// Only web and mail addresses may leave the app; anything else (file:, javascript:, a bare path,
// control characters) is refused.
bool isOpenableUrl(const std::string& url);

class SimSystemServices final : public SystemServices {
public:
    // log must outlive this object.
    SimSystemServices(PlatformLog& log, bool openInBrowser) : log_(log), browser_(openInBrowser) {}

    bool openURL(const std::string& url) override;
    void setStatusBarHidden(bool hidden) override;
    void setSystemUiVisibility(const std::string& mode) override;

private:
    PlatformLog& log_;
    bool browser_;
};

} // namespace engine::sim
