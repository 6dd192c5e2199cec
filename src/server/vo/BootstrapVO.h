#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class DecorationVO;
class GameRulesVO;
class IncentiveVO;
class KeyedDecoder;
class LevelDefinitionVO;
class MuseumDecorationVO;
class UpgradeResultVO;
class UserNonPlaceableVO;
class UserUnlockedItemsVO;
class UserVO;

// The bootstrap record ("dataVO" of "bootstrap.load"): levels, definitions, rules, the player's
// record, garden and inventory, and the price tables. Lists and nested records keep the value as
// sent; the typed readers below pick the records out of them.
class BootstrapVO : public Record {
public:
    BootstrapVO() = default;
    explicit BootstrapVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<BootstrapVO>& fields();

    std::vector<std::shared_ptr<LevelDefinitionVO>> levelRecords() const;
    std::vector<std::shared_ptr<MuseumDecorationVO>> museumDecorationRecords() const;
    std::vector<std::shared_ptr<DecorationVO>> decorationRecords() const;
    std::vector<std::shared_ptr<MuseumDecorationVO>> userInventoryRecords() const;
    std::shared_ptr<UserVO> userRecord() const;
    std::vector<std::shared_ptr<UserUnlockedItemsVO>> unlockedItemRecords() const;
    std::shared_ptr<GameRulesVO> gameRulesRecord() const;
    std::vector<std::shared_ptr<IncentiveVO>> incentiveRecords() const;
    std::vector<std::shared_ptr<UserNonPlaceableVO>> nonplaceableRecords() const;
    std::vector<std::shared_ptr<UpgradeResultVO>> upgradeResultRecords() const;

    Value levels;
    Value museumDecorations;
    Value decorations;
    Value userInventory;
    std::int32_t m_energyCanValue = 0; // 0 unless sent
    Value userVO;
    Value masteryLevelInfo;
    Value unlockedItems;
    Value saved_mission;
    Value gameRules;
    Value hintJamCostObject; // "flash", "thermometer", "goggles"
    Value energyCost;
    Value globalLeaderBoard;
    Value reLeaderBoard;
    Value incentiveArray;
    Value sponsorArray;
    Value nonplaceableInventory;
    Value upgradeResults;
    Value burstlyInfo;
    bool isPayer = false;
    Value m_instantFinishTimePerUnit = Value("1800"); // as sent; the text "1800" when missing
    Value m_timeCrystalCost;
    Value share_apps; // null unless sent
    std::optional<std::string> self_app_rating_url; // nil unless sent
};

} // namespace tessaly
