/*
 * Lets a script read the newspaper popup and drive it. The state provider asks the manager for its
 * loaded data and, while a newspaper is open, adds what that popup shows. The steps look up the
 * open popup afresh on each run, then tap its buttons or call its methods directly. Two step names
 * share one run function, and their check functions decide which words each of them lets through.
 * The run function relies on those checks: it reads its arguments without testing them again.
 */
#include "script/steps/NewsPaperSteps.h"

#include "foundation/NotificationCenter.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/steps/DailyBonusSteps.h"
#include "script/steps/LabelState.h"
#include "server/texts/UITextManager.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MissionVO.h"
#include "shell/SharedNames.h"
#include "store/DailyBonusVO.h"
#include "store/FeaturedItemVO.h"
#include "store/NewsPaperController.h"
#include "store/NewsPaperManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace tessaly {

namespace {

// Null both when no manager exists yet and when the manager has no open newspaper, so callers need
// just one test.
std::shared_ptr<NewsPaperController> openNewsPaper()
{
    auto manager = NewsPaperManager::sharedInstanceIfMade();
    return manager ? manager->newsPaper() : nullptr;
}

// The featured items the manager kept, by priority (the strip's order).
Value featuredState(const NewsPaperManager& manager)
{
    // The manager keeps items by type and then by id; they are flattened into one list here
    // because priority runs across the types.
    std::vector<std::shared_ptr<FeaturedItemVO>> items;
    for (const auto& [type, byId] : manager.featuredItemsDict())
        for (const auto& [id, item] : byId)
            if (item)
                items.push_back(item);
    // Lowest number first. The stable sort keeps items of equal priority in the order they were
    // met: priorities 2, 1, 2 come out as 1, then the two 2s in their first order.
    std::stable_sort(
        items.begin(), items.end(), [](const auto& a, const auto& b) { return a->priority < b->priority; });
    Value rows = Value::array();
    for (const auto& item : items) {
        std::string name;
        // A scene item takes its name from its mission. Other types, and a scene item whose
        // mission is not found, try the decoration; with neither, the name stays empty and the row
        // is still listed.
        if (auto mission = item->itemType == FeaturedItemVO::kSceneType ? item->mission() : nullptr)
            name = mission->name.value_or("");
        else if (auto decoration = item->decoration())
            name = decoration->name.value_or("");
        rows.append(Value::dictionary(
            { { "type", Value(item->itemType.value_or("")) }, { "id", Value(item->itemID.value_or("")) },
                { "priority", Value::integer(item->priority) }, { "name", Value(name) } }));
    }
    return rows;
}

// Keyed by the manager's own day keys. A day without a record is left out rather than listed
// empty.
Value daysState(const NewsPaperManager& manager)
{
    Value days = Value::dictionary({});
    for (const auto& [day, record] : manager.dailyBonusDict())
        if (record)
            days.set(day,
                Value::dictionary({ { "type", Value(record->rewardType.value_or("")) },
                    { "value", Value(record->rewardValue.value_or("")) } }));
    return days;
}

// The daily-bonus strip of the open newspaper: its streak, readiness and the days' statuses.
// The strips of the open popup, as the daily-bonus steps see them.
Value dailyBonusStripState(const NewsPaperController&)
{
    return DailyBonusSteps::state();
}

Value popupState(NewsPaperController& popup)
{
    Value news = Value::array();
    // Entry N stands at index N - 1: entry 2 reads "Newspaper.featured_news.news_2.action" and
    // lands at index 1. A missing text becomes an empty string, so later entries do not move up.
    for (int entry = 1; entry <= 3; ++entry) {
        const std::string key = "Newspaper.featured_news.news_" + std::to_string(entry) + ".action";
        news.append(Value(UITextManager::getNewspaperTextByKey(key).value_or("")));
    }
    // The loaded test comes first, so view() is not called on a popup whose view has not been
    // loaded.
    const bool overlay = popup.isViewLoaded() && popup.view()->viewWithTag(NewsPaperController::kLoaderTag) != nullptr;
    return Value::dictionary({ { "date", labelState(popup.todaysDate) },
        { "headline", labelState(popup.rightSideText) }, { "featuredTitle", labelState(popup.featuredItemTitle) },
        { "dailyBonusTitle", labelState(popup.dailyBonusTitle) },
        { "dailyBonusTitleShown", popup.dailyBonusTitle && !popup.dailyBonusTitle->isHidden() }, { "overlay", overlay },
        { "newsZone", popup.adMobView && !popup.adMobView->isHidden() },
        { "newsPicture", popup.adMobImageView && popup.adMobImageView->image() != nullptr },
        { "newsButton",
            popup.ingameAdButton && !popup.ingameAdButton->isHidden() && popup.ingameAdButton->isEnabled() },
        { "news", news }, { "dailyBonus", dailyBonusStripState(popup) } });
}

Value newsPaperState()
{
    auto manager = NewsPaperManager::sharedInstanceIfMade();
    // Without a manager just these two members exist; a script that reads "featured" or "days" at
    // this point finds nothing there.
    if (!manager)
        return Value::dictionary({ { "loaded", false }, { "open", false } });
    Value state = Value::dictionary({ { "loaded", manager->hasData() },
        { "loads", Value::integer(manager->loadsSent()) }, { "open", manager->newsPaper() != nullptr },
        { "featured", featuredState(*manager) }, { "days", daysState(*manager) } });
    // "popup" is present only while a newspaper is open.
    if (auto popup = manager->newsPaper())
        state.set("popup", popupState(*popup));
    return state;
}

// The ready garden opens its popups in the same turn as "system_ready": they are put away without
// a turn of the loop, so the run goes on exactly as it would from the bare garden.
Status runCloseStartPopups(ScriptContext&, const ScriptCommand&)
{
    // With no newspaper open the step still succeeds, so a script may begin with it in either
    // case.
    if (auto popup = openNewsPaper())
        popup->close();
    return {};
}

std::optional<int> newsEntry(const std::string& word)
{
    // The whole word must be a number from 1 to 3. "2" gives 2; "2x" stops before the end of the
    // word, "+2" and an empty word do not parse, and "0" and "4" are out of range.
    int entry = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), entry);
    if (error != std::errc() || end != word.data() + word.size() || entry < 1 || entry > 3)
        return std::nullopt;
    return entry;
}

Status checkNewsPaper(const ScriptCommand& c)
{
    if (c.args.size() == 1 && (c.args[0] == "done" || c.args[0] == "close"))
        return {};
    // These words belong to force-newspaper, so the failure names the right step instead of the
    // plain usage. The number after "news" is not looked at here.
    if ((c.args.size() == 1 && c.args[0] == "open") || (c.args.size() == 2 && c.args[0] == "news"))
        return Status::failure("newspaper " + c.args[0]
            + " is no finger's: tap id:bottomHud.newsButton, or write force-newspaper open|news N");
    return Status::failure("newspaper done|close");
}

// What no finger does: the newspaper opened by its notification, a news entry's picture answered
// without its view.
Status checkForceNewsPaper(const ScriptCommand& c)
{
    if (c.args.size() == 1 && c.args[0] == "open")
        return {};
    // Testing the entry here is what lets runNewsPaper dereference newsEntry without a test.
    if (c.args.size() == 2 && c.args[0] == "news" && newsEntry(c.args[1]))
        return {};
    return Status::failure("force-newspaper open|news N");
}

Status runNewsPaper(ScriptContext& context, const ScriptCommand& c)
{
    if (c.args[0] == "open") {
        // As the bottom bar's newspaper button opens it.
        NotificationCenter::defaultCenter().post(names::kLaunchNewspaper);
        // The loop gets a turn before the popup is looked for, so the answer reflects what the
        // notification led to.
        context.pump();
        return openNewsPaper() ? Status() : Status::failure("the newspaper did not open");
    }
    auto popup = openNewsPaper();
    if (!popup)
        return Status::failure("no newspaper is open");
    if (c.args[0] == "done")
        return context.tapView(popup->doneButton.get(), "the newspaper's done button");
    if (c.args[0] == "close")
        return context.tapView(popup->gameAdsButton.get(), "the newspaper's picture");
    // Only "news N" is left at this point, as the checks refuse other words. The popup's handler
    // is called directly, not through a tap.
    popup->onFeaturedImageClick(*newsEntry(c.args[1]));
    context.pump();
    return {};
}

} // namespace

void NewsPaperSteps::attach(ScriptPlayer& player)
{
    // This step has no check function, and its run function ignores its arguments.
    player.registry().add("close-start-popups", { "close-start-popups", {}, runCloseStartPopups });
    player.registry().add("newspaper", { "newspaper done|close", checkNewsPaper, runNewsPaper });
    player.registry().add("force-newspaper", { "force-newspaper open|news N", checkForceNewsPaper, runNewsPaper });
    player.context().setStateProvider(kStateName, newsPaperState);
}

} // namespace tessaly
