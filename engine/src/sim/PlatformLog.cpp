#include "engine/sim/PlatformLog.hpp"

#include <cerrno>
#include <cstring>

namespace engine::sim {

PlatformLog::~PlatformLog() {
    if (file_) std::fclose(file_);
}

bool PlatformLog::openFile(const std::string& path, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        error = "cannot open platform log " + path + ": " + std::strerror(errno);
        return false;
    }
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = f;
    return true;
}

void PlatformLog::setClock(std::function<double()> nowMs) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(nowMs);
}

void PlatformLog::write(std::string_view source, std::string_view call, const nlohmann::json& details) {
    std::lock_guard lock(mutex_);
    if (!file_ && !keep_) return; // nothing would see the line
    nlohmann::json entry = {
        {"timeMs", clock_ ? clock_() : 0.0}, {"source", source}, {"call", call}, {"details", details}};
    // A stand-in may pass on whatever bytes it was given; bad UTF-8 must not end the run.
    const std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (file_) {
        std::fputs(line.c_str(), file_);
        std::fputc('\n', file_);
        std::fflush(file_);
    }
    if (keep_) entries_.push_back(nlohmann::json::parse(line)); // as the file has it
}

std::vector<nlohmann::json> PlatformLog::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

} // namespace engine::sim
