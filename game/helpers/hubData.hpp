// The hub's `data`: what the backend delivered, by name (the leaderboard lists, the script data of
// the authentication answer). A name holds one record, and several names may hold the same one: the
// script data stands under each of its keys as one shared record, not as copies, so a change made
// through one name shows through all of them and the table grows with the number of names only.
// Owned by the hub for the run; the backend module writes into it.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace game {

class HubData {
public:
    HubData() = default;
    // A copy would share every record with the original: ask for toJson() instead.
    HubData(const HubData&) = delete;
    HubData& operator=(const HubData&) = delete;

    bool contains(const std::string& name) const { return records_.count(name) > 0; }
    // The record under the name, or null when the name holds none.
    nlohmann::json* find(const std::string& name);
    const nlohmann::json* find(const std::string& name) const;
    // The record under the name, made (as null) when the name holds none.
    nlohmann::json& operator[](const std::string& name);
    // The name holds `record` from now on, in place of what it held.
    void share(const std::string& name, std::shared_ptr<nlohmann::json> record);
    std::size_t size() const { return records_.size(); }
    // The table as one JSON object, each record written out under each of its names.
    nlohmann::json toJson() const;

private:
    std::map<std::string, std::shared_ptr<nlohmann::json>> records_;
};

} // namespace game
