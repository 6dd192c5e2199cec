#include "DemoPlayModePictures.h"

#include "ContentLayout.h"
#include "DemoGameData.h"
#include "ReplyValues.h"

#include <string>
#include <utility>

namespace tessaly::content {

namespace {

// A finished play as the server scores it; xp, energy, ingame_cash and real_cash are rewards.
Value progressStatus(int baseScore, int xpEarned, int cash)
{
    return record("ProgressStatusVO",
        { { "status", 1 }, { "is_scene_complete", 1 }, { "base_score", std::to_string(baseScore) },
            { "time_bonus", 120 }, { "chain_bonus", 80 }, { "hint_bonus", 50 },
            { "xp_earned", std::to_string(xpEarned) }, { "cash_reward", cash }, { "time_taken", 42.5 },
            { "num_hints_used", "0" }, { "num_chain_combos", 2 }, { "num_items_found", 9 },
            { "reward", Value::array() }, { "xp", std::to_string(xpEarned) }, { "energy", "0" },
            { "ingame_cash", std::to_string(cash) }, { "real_cash", "1" },
            { "total_score", std::to_string(baseScore + 250) }, { "decoration_definitions", Value::array() },
            { "time_crystal_reward", Value() } });
}

Status addReplies(ContentBuilder& builder)
{
    const std::pair<const char*, Value> replies[] = {
        { "scene_progress.store", keyed({ { "dataVO", progressStatus(1000, 25, 150) } }) },
        { "scene_progress.end", keyed({ { "dataVO", progressStatus(700, 15, 90) } }) },
    };
    for (const auto& [command, reply] : replies) {
        auto json = DemoGameData::toFixtureJson(reply);
        if (!json)
            return Status::failure(std::string(command) + ": " + json.error());
        if (Status added = builder.addFile(
                std::string(kRepliesFolder) + "/" + command + std::string(kReplySuffix), std::move(json).value());
            !added)
            return added;
    }
    return {};
}

} // namespace

Status DemoPlayModePictures::addTo(ContentBuilder& builder)
{
    return addReplies(builder);
}

} // namespace tessaly::content
