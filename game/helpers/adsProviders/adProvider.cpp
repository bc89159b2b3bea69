/*
 * Helpers the adapters share for reading SDK reports, building records and writing to the console.
 * Lookups that find nothing give an absent or empty value instead of throwing, so adapters can
 * compare the result directly.
 */
#include "game/helpers/adsProviders/adProvider.hpp"

#include <iostream>

namespace game {

AdsEvent AdProvider::record(std::optional<std::string> provider, std::optional<std::string> type,
                            std::optional<std::string> phase) {
    AdsEvent e;
    e.provider = std::move(provider);
    e.type = std::move(type);
    e.phase = std::move(phase);
    return e;
}

AdsEvent AdProvider::initRecord() const {
    return record(providerName, "", "init");
}

// The replace handler puts a substitute character for invalid UTF-8, on which dump would otherwise
// throw.
void AdProvider::debugPrint(const char* label, const nlohmann::json& report) const {
    if (options.debug)
        adsConsoleLine(std::string(label) + "\t" +
                       report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::optional<std::string> AdProvider::textOf(const nlohmann::json& report, const char* key) {
    if (!report.is_object()) return std::nullopt;
    auto it = report.find(key);
    // A number or null under the key counts as absent, since get would throw on it.
    if (it == report.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string AdProvider::keyOf(const std::string& adType) const {
    auto it = options.keys.find(adType);
    return it == options.keys.end() ? std::string() : it->second;
}

void adsConsoleLine(const std::string& line) {
    std::cout << line << std::endl;
}

} // namespace game
