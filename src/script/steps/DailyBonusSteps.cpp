/*
 * Lets a script read and press the daily bonus and the featured strip of the open newspaper. Each
 * step is registered with a check of its words and a run function, and the run functions lean on
 * that check: they index the arguments and dereference the parsed day without testing them again.
 * State and steps look the newspaper up afresh on each call, so nothing is kept here between
 * steps. Presses go through tapView on the button itself, not through a call on a controller.
 */
#include "script/steps/DailyBonusSteps.h"

#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/StepWords.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MissionVO.h"
#include "shell/ViewManager.h"
#include "store/DailyBonusController.h"
#include "store/DailyBonusTile.h"
#include "store/FeatureItemsController.h"
#include "store/FeatureTile.h"
#include "store/NewsPaperController.h"
#include "store/NewsPaperManager.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <optional>

namespace tessaly {

namespace {

std::shared_ptr<NewsPaperController> openNewspaper()
{
    // The manager may not be made yet. That gives null just as a manager without a newspaper does,
    // so callers need a single test.
    auto manager = NewsPaperManager::sharedInstanceIfMade();
    return manager ? manager->newsPaper() : nullptr;
}

Value bonusLabel(const std::shared_ptr<Label>& label)
{
    // A missing or hidden label gives an empty Value, while a shown label without text gives an
    // empty string, so a script can tell the two apart.
    return label && !label->isHidden() ? Value(label->text()) : Value();
}

Value dailyBonusState()
{
    auto paper = openNewspaper();
    // With no newspaper the answer holds "open" alone, as false; the other members are absent, not
    // empty.
    Value state = Value::dictionary({ { "open", paper != nullptr } });
    if (!paper)
        return state;
    if (const auto& bonus = paper->dailyBonusController) {
        state.set("streak", Value::integer(bonus->bonusStreak));
        state.set("ready", bonus->dailyBonusReadyToBeCollected);
        Value days = Value::array();
        // One index serves both dailyBonusTiles and statuses, so statuses must hold at least as
        // many entries as there are tiles.
        for (std::size_t k = 0; k < bonus->dailyBonusTiles.size(); ++k) {
            const auto& tile = bonus->dailyBonusTiles[k];
            if (!tile)
                continue;
            days.append(Value::dictionary({ { "status", Value::integer(bonus->statuses[k]) },
                { "title", bonusLabel(tile->bonusTitleText) }, { "body", bonusLabel(tile->bonusText) },
                { "button",
                    tile->getBonusButton && !tile->getBonusButton->isHidden()
                        ? Value(tile->getBonusButton->isEnabled() ? "enabled" : "disabled")
                        : Value("hidden") },
                { "collected", tile->checkIcon && !tile->checkIcon->isHidden() } }));
        }
        state.set("days", days);
    }
    // The overlays are looked up by tag in the popup layer, not in the newspaper, so each flag is
    // true just while a view with that tag is in the layer.
    if (const auto& layer = ViewManager::sharedInstance()->popupLayer()) {
        state.set("collecting", layer->viewWithTag(DailyBonusTile::kOverlayTag) != nullptr);
        state.set("buying", layer->viewWithTag(FeatureTile::kOverlayTag) != nullptr);
    }
    if (const auto& featured = paper->featureItemsController) {
        Value rows = Value::array();
        for (const auto& row : featured->rows()) {
            const bool scene = row.mission != nullptr;
            // A mission takes precedence: its mid is the id even if the row has a decoration too.
            // A row with neither, or whose id is unset, gets an empty string.
            Value entry = Value::dictionary({ { "type", Value(row.itemType) },
                { "id",
                    Value(scene              ? row.mission->mid.value_or("")
                            : row.decoration ? row.decoration->did.value_or("")
                                             : "") },
                { "priority", Value::integer(row.priority) } });
            // A row whose tile is not made or has no data yet keeps just its type, id and
            // priority. It is still appended, so an entry's place in "featured" stays the row
            // number that the flip and buy steps take.
            if (row.tile && row.tile->dataLoaded()) {
                entry.set("side", Value(row.tile->frontShowing() ? "front" : "back"));
                entry.set("title", bonusLabel(row.tile->fTileTitle));
                entry.set("price", bonusLabel(row.tile->fTileCostText));
            }
            rows.append(entry);
        }
        state.set("featured", rows);
    }
    return state;
}

Status checkDailyBonus(const ScriptCommand& c)
{
    if (c.args.size() == 2 && c.args[0] == "collect") {
        // The fallback 0 lies outside the range, so one test refuses both a word that is no number
        // and a day such as 0 or 6.
        const auto day = StepWords::wholeNumber(c.args[1]).value_or(0);
        return day >= 1 && day <= DailyBonusController::kDays ? Status() : Status::failure("the day is 1 to 5");
    }
    return Status::failure("daily-bonus collect N");
}

Status runDailyBonus(ScriptContext& context, const ScriptCommand& c)
{
    auto paper = openNewspaper();
    if (!paper || !paper->dailyBonusController)
        return Status::failure("the newspaper is not open");
    // The check has already accepted this word as a number. Days count from 1 and tiles from 0, so
    // day 3 presses tiles[2]; with four tiles, day 5 fails the size test before it is used as an
    // index.
    const auto day = static_cast<std::size_t>(*StepWords::wholeNumber(c.args[1]));
    const auto& tiles = paper->dailyBonusController->dailyBonusTiles;
    if (day > tiles.size() || !tiles[day - 1])
        return Status::failure("no tile for day " + c.args[1]);
    const auto& tile = tiles[day - 1];
    // Tested before the tap so that the script's failure names the day. These are the same
    // conditions under which the state reports the button as "enabled".
    if (!tile->getBonusButton || tile->getBonusButton->isHidden() || !tile->getBonusButton->isEnabled())
        return Status::failure("day " + c.args[1] + " cannot be collected now");
    return context.tapView(tile->getBonusButton.get(), "day " + c.args[1] + "'s collect button");
}

Status checkFeatured(const ScriptCommand& c)
{
    // Row 0 is valid, so the fallback for a word that is no number has to be -1; with 0, any word
    // at all would pass.
    if (c.args.size() == 2 && (c.args[0] == "flip" || c.args[0] == "buy")
        && (StepWords::wholeNumber(c.args[1]).value_or(-1) >= 0 || c.args[1] == "decoration" || c.args[1] == "scene"))
        return {};
    return Status::failure("featured flip N|decoration|scene, or buy N|decoration|scene");
}

// The row a step names: its number, or the first row of a decoration or scene.
std::optional<std::size_t> featuredRow(const FeatureItemsController& strip, const std::string& word)
{
    // A number is returned without being compared with the count of rows; the caller tests the
    // tile it gets for it.
    if (auto number = StepWords::wholeNumber(word))
        return static_cast<std::size_t>(*number);
    // Searched in strip order. With rows scene, decoration, scene, the word "scene" gives 0 and
    // "decoration" gives 1.
    const auto& rows = strip.rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if ((word == "scene" && rows[i].mission) || (word == "decoration" && rows[i].decoration))
            return i;
    return std::nullopt;
}

Status runFeatured(ScriptContext& context, const ScriptCommand& c)
{
    auto paper = openNewspaper();
    if (!paper || !paper->featureItemsController)
        return Status::failure("the newspaper is not open");
    const auto row = featuredRow(*paper->featureItemsController, c.args[1]);
    // A kind that no row has and a row without a tile both end as a null tile, and so share one
    // failure message.
    auto tile = row ? paper->featureItemsController->tileAt(*row) : nullptr;
    if (!tile)
        return Status::failure("no featured row " + c.args[1]);
    // A finger on the face that shows: its flip button, or its buy button.
    const bool front = tile->frontShowing();
    if (c.args[0] == "flip")
        return context.tapView(front ? tile->fTileInfoButton.get() : tile->bTileBackButton.get(),
            "featured row " + c.args[1] + "'s flip button");
    return context.tapView(
        front ? tile->fTileBuyButton.get() : tile->bTileBuyButton.get(), "featured row " + c.args[1] + "'s buy button");
}

} // namespace

void DailyBonusSteps::attach(ScriptPlayer& player)
{
    player.registry().add("daily-bonus", { "daily-bonus collect N", checkDailyBonus, runDailyBonus });
    player.registry().add(
        "featured", { "featured flip N|decoration|scene | buy N|decoration|scene", checkFeatured, runFeatured });
    player.context().setStateProvider(kStateName, dailyBonusState);
}

// Built anew on each call by the function the state provider uses, so both show the same members.
Value DailyBonusSteps::state()
{
    return dailyBonusState();
}

} // namespace tessaly
