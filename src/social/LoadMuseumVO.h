#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>
#include <memory>

namespace tessaly {

class NeighborVO;

// What one neighbour visit grants; a reward exists when rewardedXP is 1 or more.
class NeighborBonusVisitVO : public Record {
public:
    static constexpr const char* kClassName = "NeighborBonusVisitVO";

    NeighborBonusVisitVO() = default;
    explicit NeighborBonusVisitVO(const KeyedDecoder& decoder);
    static const RecordFieldTable<NeighborBonusVisitVO>& fields();

    std::int32_t xp = 0;
    std::int32_t energy = 0;
    std::int32_t inGameCurrency = 0; // "ingame_cur"
    std::int32_t rewardedXP = 0; // "rewarded_xp"
    std::int32_t rewardedEnergy = 0; // "rewarded_energy"
    std::int32_t rewardedInGameCurrency = 0; // "rewarded_ingame"
};

// A neighbour's garden as "museum.load" sends it.
class LoadMuseumVO : public Record {
public:
    static constexpr const char* kClassName = "LoadMuseumVO";

    LoadMuseumVO() = default;
    explicit LoadMuseumVO(const KeyedDecoder& decoder);
    static const RecordFieldTable<LoadMuseumVO>& fields();

    std::shared_ptr<NeighborVO> neighbor() const;
    std::shared_ptr<NeighborBonusVisitVO> bonus() const;

    Value neighborVO; // "user": a NeighborVO
    Value museumDecorationsArray; // "museum_decorations": MuseumDecorationVO records
    Value decorationDefinitionsArray; // "decoration_definitions": DecorationVO records
    Value harvestArray; // "harvests"
    Value neighborBonusVisit; // "neighbor_bonus_visit"
    bool has_liked = false;
    bool is_blitz_valid = false;
};

} // namespace tessaly
