// The simulator's device console for outside services: the stand-ins for ad networks, sign-in,
// analytics and the like write each call they receive here, as one JSON line
// {"timeMs", "source", "call", "details"}. Lines are appended to a file when one is given, and kept
// in memory only when the owner asks for it (tests read them back), so a long run holds none of
// them. The runner owns it for the run; stand-ins hold a reference.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::sim {

class PlatformLog {
public:
    enum class Entries { Dropped, Kept };
    explicit PlatformLog(Entries entries = Entries::Dropped) : keep_(entries == Entries::Kept) {}
    ~PlatformLog();
    PlatformLog(const PlatformLog&) = delete;
    PlatformLog& operator=(const PlatformLog&) = delete;

    // Appends to the file from now on; false, with the reason, when it cannot be opened.
    bool openFile(const std::string& path, std::string& error);
    // Where each line's time comes from (engine milliseconds); without one the time is 0.
    void setClock(std::function<double()> nowMs);

    void write(std::string_view source, std::string_view call,
               const nlohmann::json& details = nlohmann::json::object());

    // The lines written so far; always empty unless the entries are kept.
    std::vector<nlohmann::json> entries() const;

private:
    const bool keep_;
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::function<double()> clock_;
    std::vector<nlohmann::json> entries_;
};

} // namespace engine::sim
