/*
 * Turns the settings JSON into a flat record of strings. loadBuildSettings first gives up on a
 * file that cannot be read or whose root is not an object, then calls read once per setting. Each
 * call returns the text or adds the setting's name to one shared list, and that list becomes the
 * problem text, so it carries names and no values.
 */
#include "game/helpers/buildSettings.hpp"

#include <nlohmann/json.hpp>

#include "engine/BoundedFile.hpp"
#include "engine/JsonReader.hpp"

namespace game {

namespace {

// The text at a path of the document, or "" (and a note of the missing name) when it is absent.
std::string read(const nlohmann::json& doc, const char* section, const char* name, std::string& missing) {
    const nlohmann::json* node = &doc;
    // A null section means the name sits at the top level. A section that is absent or not an
    // object leaves node null, so the lookup is skipped and the name counts as missing.
    if (section) {
        auto s = doc.find(section);
        node = (s != doc.end() && s->is_object()) ? &*s : nullptr;
    }
    if (node) {
        auto v = node->find(name);
        // A value of another type, such as a number, counts as absent, because get would throw on
        // it.
        if (v != node->end() && v->is_string()) return v->get<std::string>();
    }
    if (!missing.empty()) missing += ", ";
    // Section "ads" and name "mopub" are noted as "ads.mopub".
    missing += section ? std::string(section) + "." + name : std::string(name);
    return {};
}

} // namespace

BuildSettingsResult loadBuildSettings(const std::string& path) {
    BuildSettingsResult result;
    engine::JsonFile file = engine::readJsonFile(path, {.maxBytes = engine::kMaxSettingsFileBytes});
    if (file.status != engine::JsonFile::Status::Read) {
        result.problem = "cannot read " + file.problem;
        return result;
    }
    const nlohmann::json& doc = file.value;
    if (!doc.is_object()) {
        result.problem = path + " is not a JSON object";
        return result;
    }
    std::string missing;
    BuildSettings& s = result.settings;
    s.applicationId = read(doc, nullptr, "applicationId", missing);
    s.analyticsGameKey = read(doc, "analytics", "gameKey", missing);
    s.analyticsGameSecret = read(doc, "analytics", "gameSecret", missing);
    s.tenjinApiKey = read(doc, "tenjin", "apiKey", missing);
    s.pushAppId = read(doc, "push", "appId", missing);
    s.pushSenderId = read(doc, "push", "senderId", missing);
    s.mopubId = read(doc, "ads", "mopub", missing);
    s.ironsourceId = read(doc, "ads", "ironsource", missing);
    s.appodealId = read(doc, "ads", "appodeal", missing);
    s.gamePrivacyUrl = read(doc, "privacy", "game_privacy", missing);
    s.appodealPrivacyUrl = read(doc, "privacy", "APPODEAL_CONSENT", missing);
    s.mopubPrivacyUrl = read(doc, "privacy", "MOPUB_CONSENT", missing);
    s.backendApiKey = read(doc, "backend", "apiKey", missing);
    s.backendApiSecret = read(doc, "backend", "apiSecret", missing);
    s.backendEndpoint = read(doc, "backend", "endpoint", missing);
    if (!missing.empty()) result.problem = path + " lacks " + missing;
    return result;
}

} // namespace game
