/*
 * Decodes the bootstrap record in two steps and hands out its nested records as typed pointers.
 * The field table covers the bulk of the keys; the constructor then adds three more, each assigned
 * only when the decoder has it, so that the member's initial value survives otherwise. Lists stay
 * in the members as raw values and the readers convert them on request, so decoding has to come
 * first for them to find anything.
 */
#include "server/vo/BootstrapVO.h"

#include "amf/KeyedDecoder.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/IncentiveVO.h"
#include "server/vo/LevelDefinitionVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "server/vo/RecordFields.h"
#include "server/vo/UpgradeResultVO.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "server/vo/UserUnlockedItemsVO.h"
#include "server/vo/UserVO.h"

namespace tessaly {

// The table is built on the first call and shared by all records, since it holds pointers to
// members and not one object's data. Server key and member name are paired here and may differ, as
// "decoration_definitions" and decorations do.
const RecordFieldTable<BootstrapVO>& BootstrapVO::fields()
{
    using B = BootstrapVO;
    // Shorthand for the rows that keep the value as decoded; "energy_can_value" and "isPayer" need
    // other kinds and call recordField directly.
    auto object = [](const char* key, Value B::*member) { return recordField<B>(key, member, ReadKind::Object); };
    static const RecordFieldTable<B> table = {
        object("levels", &B::levels),
        object("museum_decorations", &B::museumDecorations),
        object("decoration_definitions", &B::decorations),
        object("user_inventory", &B::userInventory),
        recordField<B>("energy_can_value", &B::m_energyCanValue, ReadKind::IntegerOrDefault, 0),
        object("user", &B::userVO),
        object("masteryLevelInfo", &B::masteryLevelInfo),
        object("unlocked_items", &B::unlockedItems),
        object("saved_mission", &B::saved_mission),
        object("game_rules", &B::gameRules),
        object("hint_jam_costs", &B::hintJamCostObject),
        object("energy_costs", &B::energyCost),
        object("global_like_gardens_leaderboard", &B::globalLeaderBoard),
        object("recommended_gardens_leaderboard", &B::reLeaderBoard),
        object("incentives", &B::incentiveArray),
        object("sponsor_screen", &B::sponsorArray),
        object("nonplaceables_inventory", &B::nonplaceableInventory),
        object("upgrade_results", &B::upgradeResults),
        object("burstly_info", &B::burstlyInfo),
        recordField<B>("isPayer", &B::isPayer, ReadKind::Bool),
        object("crystal_costs", &B::m_timeCrystalCost),
    };
    return table;
}

BootstrapVO::BootstrapVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
    // The test keeps the text "1800" from the member's initializer when the key is missing; an
    // unconditional assignment would overwrite it.
    if (decoder.containsValueForKey("instant_finish_time_per_unit"))
        m_instantFinishTimePerUnit = decoder.decodeObject("instant_finish_time_per_unit");
    if (decoder.containsValueForKey("cross_promotions"))
        share_apps = decoder.decodeObject("cross_promotions");
    if (decoder.containsValueForKey("self_app_rating_url"))
        self_app_rating_url = decoder.decodeString("self_app_rating_url");
}

std::vector<std::shared_ptr<LevelDefinitionVO>> BootstrapVO::levelRecords() const
{
    // The vector is built anew from the raw value on each call, so a caller that needs it
    // repeatedly should keep the result.
    return recordsOf<LevelDefinitionVO>(levels);
}
std::vector<std::shared_ptr<MuseumDecorationVO>> BootstrapVO::museumDecorationRecords() const
{
    return recordsOf<MuseumDecorationVO>(museumDecorations);
}
std::vector<std::shared_ptr<DecorationVO>> BootstrapVO::decorationRecords() const
{
    return recordsOf<DecorationVO>(decorations);
}
std::vector<std::shared_ptr<MuseumDecorationVO>> BootstrapVO::userInventoryRecords() const
{
    // Same record type as museumDecorationRecords(); only the member read tells the two lists
    // apart.
    return recordsOf<MuseumDecorationVO>(userInventory);
}
std::shared_ptr<UserVO> BootstrapVO::userRecord() const
{
    // One record is read here, not a list. The text passed along is a label; the key in the table
    // is "user".
    return singleRecordOf<UserVO>(userVO, "the bootstrap's user_vo");
}
std::vector<std::shared_ptr<UserUnlockedItemsVO>> BootstrapVO::unlockedItemRecords() const
{
    return recordsOf<UserUnlockedItemsVO>(unlockedItems);
}
std::shared_ptr<GameRulesVO> BootstrapVO::gameRulesRecord() const
{
    return singleRecordOf<GameRulesVO>(gameRules, "the bootstrap's game_rules");
}
std::vector<std::shared_ptr<IncentiveVO>> BootstrapVO::incentiveRecords() const
{
    return recordsOf<IncentiveVO>(incentiveArray);
}
std::vector<std::shared_ptr<UserNonPlaceableVO>> BootstrapVO::nonplaceableRecords() const
{
    return recordsOf<UserNonPlaceableVO>(nonplaceableInventory);
}
std::vector<std::shared_ptr<UpgradeResultVO>> BootstrapVO::upgradeResultRecords() const
{
    return recordsOf<UpgradeResultVO>(upgradeResults);
}

} // namespace tessaly
