/*
 * Supplies the thank-you ribbon in two colourings and the replies to the store and end calls for
 * scene progress. addTo adds both pictures first and then the replies, stopping at the first
 * failure. Both replies come from one scoring function, so they have the same fields and differ
 * only in base score, experience and cash.
 */
#include "DemoPlayModePictures.h"

#include "ContentLayout.h"
#include "DemoGameData.h"
#include "PngCanvas.h"
#include "ReplyValues.h"

#include <string>
#include <utility>

namespace tessaly::content {

namespace {

// A finished play as the server scores it; xp, energy, ingame_cash and real_cash are rewards.
Value progressStatus(int baseScore, int xpEarned, int cash)
{
    // The total's 250 is the sum of the three bonuses, 120 + 80 + 50, so changing one means
    // changing it too: a base of 1000 totals 1250. Experience and cash each appear twice, as what
    // was earned and as a reward.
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
    const std::pair<ServerCommand, Value> replies[] = {
        { ServerCommand::SceneProgressStore, keyed({ { "dataVO", progressStatus(1000, 25, 150) } }) },
        { ServerCommand::SceneProgressEnd, keyed({ { "dataVO", progressStatus(700, 15, 90) } }) },
    };
    return DemoGameData::addReplies(builder, replies);
}

// A thank-you ribbon with a heart: gold on purple for most builds, red on gold for zh_cn.
std::string thankYou(Rgba ribbon, Rgba heart)
{
    PngCanvas canvas(200, 120);
    canvas.fillRect(10, 40, 180, 44, ribbon);
    canvas.fillTriangle(10, 40, 0, 62, 10, 84, ribbon);
    canvas.fillTriangle(190, 40, 200, 62, 190, 84, ribbon);
    canvas.fillEllipse(86, 46, 18, 18, heart);
    canvas.fillEllipse(114, 46, 18, 18, heart);
    // The triangle's top edge runs from x = 68 to x = 132, the outer edges of the two circles, so
    // the three shapes merge into one heart.
    canvas.fillTriangle(68, 52, 132, 52, 100, 96, heart);
    return canvas.png();
}

} // namespace

Status DemoPlayModePictures::addTo(ContentBuilder& builder)
{
    const std::string folder = std::string(kBundleFolder) + "/";
    if (Status added
        = builder.addFile(folder + kThankYouPicture, thankYou(Rgba { 240, 200, 90 }, Rgba { 200, 50, 70 }));
        !added)
        return added;
    if (Status added
        = builder.addFile(folder + kThankYouPictureChinese, thankYou(Rgba { 200, 40, 40 }, Rgba { 250, 215, 80 }));
        !added)
        return added;
    return addReplies(builder);
}

} // namespace tessaly::content
