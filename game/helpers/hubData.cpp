/*
 * Keeps named records in a map of shared pointers, where a missing or null record is stored as a
 * fresh JSON null, so toJson can dereference each entry unchecked.
 */
#include "game/helpers/hubData.hpp"

namespace game {

nlohmann::json* HubData::find(const std::string& name) {
    auto it = records_.find(name);
    return it == records_.end() ? nullptr : it->second.get();
}

const nlohmann::json* HubData::find(const std::string& name) const {
    auto it = records_.find(name);
    return it == records_.end() ? nullptr : it->second.get();
}

nlohmann::json& HubData::operator[](const std::string& name) {
    auto& record = records_[name];
    if (!record) record = std::make_shared<nlohmann::json>();
    return *record;
}

void HubData::share(const std::string& name, std::shared_ptr<nlohmann::json> record) {
    // Only this name moves to the new record; other names that shared the old one keep it.
    records_[name] = record ? std::move(record) : std::make_shared<nlohmann::json>();
}

nlohmann::json HubData::toJson() const {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, record] : records_)
        out[name] = *record;
    return out;
}

} // namespace game
