// The saved values: a key-value store kept in "savedData.json" in the documents directory, one
// JSON object rewritten whole at each save. The file is read once, on first use; every write goes
// to a temporary file in the same folder that is then renamed over the old one, so a crash or a
// full disk mid-write never leaves a truncated file behind. A file that cannot be read is kept
// beside it (savedData.json.unreadable) before the values start empty. The hub owns one for the run.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace game {

class SavedValues {
public:
    static constexpr const char* kFileName = "savedData.json";
    static constexpr const char* kTempSuffix = ".tmp";
    static constexpr const char* kUnreadableSuffix = ".unreadable";

    // `path` is the saved-values file; nothing is read until the first get or set.
    explicit SavedValues(std::string path);

    std::optional<nlohmann::json> get(const std::string& key);
    // Stores the value (an absent one removes the key); with `save`, rewrites the file. Returns
    // the value now stored under the key. A failed write keeps the value in memory and the file
    // as it was.
    std::optional<nlohmann::json> set(const std::string& key, std::optional<nlohmann::json> value, bool save);

    // The table, or null before the first use.
    const nlohmann::json* table() const { return loaded_ ? &table_ : nullptr; }
    const std::string& path() const { return path_; }
    // Whether the last write reached the file.
    bool lastWriteSucceeded() const { return lastWriteOk_; }
    // What was wrong with the file when it was loaded and where it was kept; empty when it was read
    // or there was none.
    const std::string& loadProblem() const { return loadProblem_; }

private:
    void load();
    bool write();

    std::string path_;
    bool loaded_ = false;
    bool lastWriteOk_ = true;
    std::string loadProblem_;
    nlohmann::json table_ = nlohmann::json::object();
};

} // namespace game
