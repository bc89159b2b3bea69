// The saved values: a key-value store kept in "savedData.json" in the documents directory, one
// JSON object rewritten whole at each save. The file is read once, on first use; every write goes
// to a temporary file in the same folder that is then renamed over the old one, so a crash or a
// full disk mid-write never leaves a truncated file behind, and a table too large for the reader
// is never written. A file that cannot be read is kept beside it under the first free name
// (savedData.json.unreadable, then .unreadable.2, ...) before the values start empty; when no copy
// can be kept, nothing is saved over it in that run. The hub owns one for the run.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/JsonReader.hpp"

namespace game {

class SavedValues {
public:
    static constexpr const char* kFileName = "savedData.json";
    static constexpr const char* kTempSuffix = ".tmp";
    static constexpr const char* kUnreadableSuffix = ".unreadable";
    // Names tried for the copy of an unreadable file before giving up on keeping one.
    static constexpr int kMaxKeptCopies = 100;
    // The largest file read back, and so the largest one written.
    static constexpr std::size_t kMaxFileBytes = engine::kMaxJsonFileBytes;

    // `path` is the saved-values file; nothing is read until the first get or set.
    explicit SavedValues(std::string path);

    std::optional<nlohmann::json> get(const std::string& key);
    // Stores the value (an absent one removes the key); with `save`, rewrites the file. Returns
    // the value now stored under the key. A failed or refused write keeps the value in memory and
    // the file as it was.
    std::optional<nlohmann::json> set(const std::string& key, std::optional<nlohmann::json> value, bool save);

    // The table, or null before the first use.
    const nlohmann::json* table() const { return loaded_ ? &table_ : nullptr; }
    const std::string& path() const { return path_; }
    // Whether the last write reached the file.
    bool lastWriteSucceeded() const { return writeProblem_.empty(); }
    // Why the last write did not reach the file, naming it; empty after one that did.
    const std::string& writeProblem() const { return writeProblem_; }
    // What was wrong with the file when it was loaded and where it was kept (or why it could not
    // be); empty when it was read or there was none.
    const std::string& loadProblem() const { return loadProblem_; }

private:
    void load();
    // Writes the table to the file; returns why it did not, or nothing.
    std::string write();

    std::string path_;
    bool loaded_ = false;
    std::string loadProblem_;
    std::string writeProblem_;
    // Set when an unreadable file could not be kept: it must not be saved over in this run.
    std::string keepsOriginal_;
    nlohmann::json table_ = nlohmann::json::object();
};

} // namespace game
