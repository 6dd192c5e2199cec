/*
 * Decides whether the figures of a reply may reach the player model. Figures from a shop record or
 * from quest progress are first brought into one 64-bit form, with absent ones left empty, and
 * then tested against fixed ranges and, where the held experience is known, against the level
 * step. Nothing here changes a model; each check only returns a reason or none. The level table
 * has a check of its own.
 */
#include "server/player/ReplyFigures.h"

#include "foundation/CheckedNumber.h"
#include "foundation/Value.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/vo/LevelDefinitionVO.h"
#include "server/vo/ShopVO.h"

#include <fmt/format.h>

#include <limits>

namespace tessaly {

namespace {

constexpr std::int64_t kIntMost = std::numeric_limits<std::int32_t>::max();

// Both ends are allowed and an absent figure passes. Energy 10001 gives "energy 10001 is outside
// 0..10000".
std::optional<std::string> outside(
    const std::optional<std::int64_t>& figure, const char* name, std::int64_t least, std::int64_t most)
{
    if (figure && (*figure < least || *figure > most))
        return fmt::format("{} {} is outside {}..{}", name, *figure, least, most);
    return std::nullopt;
}

std::optional<std::int64_t> wide(const std::optional<std::int32_t>& figure)
{
    return figure ? std::optional<std::int64_t>(*figure) : std::nullopt;
}

} // namespace

ReplyFigures ReplyFigures::of(const ShopVO& shop)
{
    return { wide(shop.xp), wide(shop.energy), wide(shop.max_energy), wide(shop.ingame_cash), wide(shop.real_cash) };
}

Result<ReplyFigures> ReplyFigures::ofQuestProgress(const Value& questVOs)
{
    ReplyFigures figures;
    for (auto [key, member] : { std::pair { "xp", &ReplyFigures::xp }, std::pair { "energy", &ReplyFigures::energy },
             std::pair { "ingame_cash", &ReplyFigures::ingameCash } }) {
        const Value* sent = questVOs.isKeyed() ? questVOs.find(key) : nullptr;
        // Skipped keys leave the figure absent, which is different from 0: an absent figure keeps
        // the player's value.
        if (!sent || sent->isNullish() || (sent->isString() && sent->asString().empty()))
            continue;
        const auto figure = checkedInteger(*sent);
        // One unreadable figure fails the whole reading, so no caller gets a half-filled set.
        if (!figure)
            return Result<ReplyFigures>::failure(fmt::format("{}: {}", key, figure.error()));
        figures.*member = *figure;
    }
    return figures;
}

std::optional<std::string> ReplyFigureRules::refusedQuestProgress(const Value& questVOs)
{
    const auto figures = ReplyFigures::ofQuestProgress(questVOs);
    if (!figures)
        return figures.error();
    return refused(*figures, nullptr, -1);
}

std::optional<std::string> ReplyFigureRules::refused(
    const ReplyFigures& figures, const GameModel* game, std::int32_t heldXp)
{
    // The reasons are tested in this order and the first one found is returned, even if several
    // figures are out of range.
    for (auto why :
        { outside(figures.ingameCash, "silver", 0, kIntMost), outside(figures.realCash, "gold", 0, kIntMost),
            outside(figures.xp, "experience", 0, kIntMost), outside(figures.energy, "energy", 0, kMostEnergy),
            outside(figures.maxEnergy, "the maximum of energy", 1, kMostEnergy) })
        if (why)
            return why;
    // The cast below fits because the range test above has already held experience within 32 bits.
    // From level 3, reaching level 5 passes and reaching level 6 is refused.
    if (figures.xp && game && heldXp >= 0) {
        const std::int32_t before = game->calculateLevelWithXp(heldXp);
        const std::int32_t after = game->calculateLevelWithXp(static_cast<std::int32_t>(*figures.xp));
        if (after - before > kMostLevelsAtOnce)
            return fmt::format("experience {} lifts level {} to {} at once", *figures.xp, before, after);
    }
    return std::nullopt;
}

std::optional<std::string> ReplyFigureRules::refusedForPlayer(const ReplyFigures& figures)
{
    auto models = ModelManager::getModelManagerInstance();
    auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
    auto player = models ? models->getModelAs<UserModel>(UserModel::kClassName) : nullptr;
    // With no player model the -1 switches the level step off, while the ranges still apply.
    return refused(figures, game.get(), player ? player->xp() : -1);
}

std::optional<std::string> ReplyFigureRules::refusedLevelTable(
    const std::vector<std::shared_ptr<LevelDefinitionVO>>& rows)
{
    std::int64_t lastXp = -1;
    std::int64_t expected = 1;
    for (const auto& row : rows) {
        // A range of one value forces the levels to count up from 1 without gaps or repeats.
        const auto level = checkedInteger(row->level, { expected, expected });
        if (!level)
            return fmt::format("row {}: the level: {}", expected, level.error());
        // Each row must need more experience than the one before. After a row at 100 the least
        // allowed is 101, so a second 100 is refused; the starting -1 lets the first row be 0.
        const auto xp = checkedIntegerText(row->required_xp.value_or(""), { lastXp + 1, kIntMost });
        if (!xp)
            return fmt::format("level {}: the required experience: {}", expected, xp.error());
        if (expected == 1 && *xp != 0)
            return "level 1 must be reached at 0 experience";
        if (row->max_energy && !row->max_energy->empty()) {
            const auto energy = checkedIntegerText(*row->max_energy, { 1, ReplyFigureRules::kMostEnergy });
            if (!energy)
                return fmt::format("level {}: the maximum of energy: {}", expected, energy.error());
        }
        lastXp = *xp;
        ++expected;
    }
    return std::nullopt;
}

} // namespace tessaly
