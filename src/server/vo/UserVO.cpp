/*
 * Decodes the player's own user record and logs a short summary of it. The base class reads its
 * keys first, the table here adds the counters and ab_test_vals, and scene_scores is handled by
 * hand. The log line comes last because it prints members that the earlier steps fill.
 */
#include "server/vo/UserVO.h"

#include "amf/KeyedDecoder.h"
#include "foundation/ConsoleLog.h"

#include <fmt/format.h>

namespace tessaly {

const RecordFieldTable<UserVO>& UserVO::fields()
{
    using U = UserVO;
    auto text = [](const char* key, std::optional<std::string> U::*member) {
        return recordField<U>(key, member, ReadKind::Text);
    };
    static const RecordFieldTable<U> table = {
        text("energy", &U::energy),
        text("max_energy", &U::max_energy),
        text("energy_cans", &U::energy_cans),
        text("flash", &U::flash),
        text("thermometer", &U::thermometer),
        text("goggles", &U::goggles),
        text("ingame_cash", &U::ingame_cash),
        text("real_cash", &U::real_cash),
        text("tutorial_stage", &U::tutorial_stage),
        text("reputation", &U::reputation),
        text("max_reputation", &U::max_reputation),
        text("come_back_count", &U::come_back_count),
        text("time_elapsed_for_energy_regen", &U::time_elapsed_for_energy_regen),
        text("last_login_date", &U::last_login_date),
        text("daily_bonus_timestamp", &U::daily_bonus_timestamp),
        recordField<U>("ab_test_vals", &U::ab_test_vals, ReadKind::Object),
    };
    return table;
}

UserVO::UserVO(const KeyedDecoder& decoder)
    : BaseUserVO(decoder, kClassName)
{
    decodeFields(*this, decoder, fields());
    // The member starts as undefined and is assigned only if the key exists. A key sent as null
    // thus gives null, while a reply without it leaves undefined; a row in the table would lose
    // that difference.
    if (decoder.containsValueForKey("scene_scores"))
        scene_scores = decoder.decodeObject("scene_scores");
    // A nil text cannot be dereferenced, so the log prints "(null)" for it.
    auto shown = [](const std::optional<std::string>& value) { return value ? *value : std::string("(null)"); };
    ConsoleLog::debug(fmt::format("Garden name {}, energy={}, hints={}, ingame_cash={}, real_cash={}, locale={}",
        shown(garden_name), shown(energy), shown(decoder.decodeString("hints")), shown(ingame_cash), shown(real_cash),
        shown(decoder.decodeString("locale"))));
}

} // namespace tessaly
