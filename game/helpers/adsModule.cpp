/*
 * Writes InterstitialOptions as a JSON object with its two fields.
 */
#include "game/helpers/adsModule.hpp"

namespace game {

void to_json(nlohmann::json& j, const InterstitialOptions& o) {
    j = {{"momentId", o.momentId}, {"momentValue", o.momentValue}};
}

} // namespace game
