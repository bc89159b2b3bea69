// The system's own services that the game asks for: opening a URL in the browser, the status bar and
// the Android system-UI visibility mode. The desktop runner implements them (writing to its platform
// log); RecordingSystemServices, the default, only records each call. Owned by the Runtime.
#pragma once

#include <string>
#include <vector>

namespace engine {

class SystemServices {
public:
    virtual ~SystemServices() = default;
    // True when the URL was handed to the system.
    virtual bool openURL(const std::string& url) = 0;
    virtual void setStatusBarHidden(bool hidden) = 0;
    // "immersiveSticky", "lowProfile", ...; no effect off Android.
    virtual void setSystemUiVisibility(const std::string& mode) = 0;
};

class RecordingSystemServices : public SystemServices {
public:
    bool openURL(const std::string& url) override {
        calls.push_back("openURL " + url);
        return true;
    }
    void setStatusBarHidden(bool hidden) override {
        calls.push_back(std::string("setStatusBarHidden ") + (hidden ? "true" : "false"));
    }
    void setSystemUiVisibility(const std::string& mode) override {
        calls.push_back("setSystemUiVisibility " + mode);
    }
    std::vector<std::string> calls;
};

} // namespace engine
