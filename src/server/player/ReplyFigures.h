#pragma once

#include "foundation/Result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class GameModel;
class Value;
class LevelDefinitionVO;
class ShopVO;

// The player's figures as a reply would set them; a figure the reply leaves out is none.
struct ReplyFigures {
    static ReplyFigures of(const ShopVO& shop);
    // The player's figures of a reply's "questVOs" ("xp", "energy", "ingame_cash"): a figure is a
    // whole number, or its decimal text; null, empty text or a missing key leave it out. Anything
    // else (a word, a fraction, an object) is no figure: the reason.
    static Result<ReplyFigures> ofQuestProgress(const Value& questVOs);
    // From records that send -1 for a figure they leave out.
    static std::optional<std::int64_t> sent(std::int32_t figure)
    {
        return figure == -1 ? std::nullopt : std::optional<std::int64_t>(figure);
    }

    std::optional<std::int64_t> xp;
    std::optional<std::int64_t> energy;
    std::optional<std::int64_t> maxEnergy;
    std::optional<std::int64_t> ingameCash;
    std::optional<std::int64_t> realCash;
};

// The door every reply that sets the player's figures passes: a reply whose figures no server of
// the game can mean (a purse or experience below 0, energy or its maximum beyond kMostEnergy, a
// maximum of energy of 0 or less, experience that lifts the level more than kMostLevelsAtOnce
// levels from `heldXp` in one answer) is taken as a malformed record. Returns why, or none.
struct ReplyFigureRules {
    // Far beyond any level table's maximum and the cans and gifts above it.
    static constexpr std::int64_t kMostEnergy = 10000;
    // A scene, a quest or a purchase crosses one level, rarely two.
    static constexpr std::int32_t kMostLevelsAtOnce = 2;

    // `heldXp` -1: the player's experience is not known yet, so no step is measured.
    static std::optional<std::string> refused(const ReplyFigures& figures, const GameModel* game, std::int32_t heldXp);
    // The same for the current player and level table: the reply's action then takes its failure
    // path and nothing of the reply is applied.
    static std::optional<std::string> refusedForPlayer(const ReplyFigures& figures);
    // A reply's "questVOs": each figure's kind and range (no level step: a quest's experience is
    // the server's to grant). Returns why it is refused, or none.
    static std::optional<std::string> refusedQuestProgress(const Value& questVOs);

    // A level table the game can show: levels 1, 2, 3, ... in order, experience rising from 0,
    // each row's maximum of energy within 1..kMostEnergy. Returns why not, or none.
    static std::optional<std::string> refusedLevelTable(const std::vector<std::shared_ptr<LevelDefinitionVO>>& rows);
};

} // namespace tessaly
