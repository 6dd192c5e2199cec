/*
 * Builds the newspaper popup's server reply, its texts and its pictures. The reply joins the daily
 * bonus days with featured items, whose definitions are copied from the demo catalogue and partly
 * overridden. reply() and texts() only return data, while addTo draws the pictures and adds them
 * to the builder, stopping at the first failure. The news picture's name is shared by the text
 * table and addTo, so the text keeps pointing at a picture that is stored.
 */
#include "DemoNewsPaper.h"

#include "ContentLayout.h"
#include "DemoGameData.h"
#include "PngCanvas.h"
#include "ReplyValues.h"
#include "foundation/StringUtils.h"

#include <string>

namespace tessaly::content {

namespace {

// clang-format off
constexpr DemoText kNewsPaperTexts[] = {
    { "newspaper", "Newspaper", "featured_news_count", { "3", "3" } },
    { "newspaper", "Newspaper", "featured_news.news_1.image_url", { DemoNewsPaper::kNewsPicture, DemoNewsPaper::kNewsPicture } },
    { "newspaper", "Newspaper", "featured_news.news_1.action", { "gold", "gold" } },
    { "newspaper", "Newspaper", "featured_news.news_2.action", { "story###story_lantern_festival", "story###story_lantern_festival" } },
    { "newspaper", "Newspaper", "featured_news.news_3.action", { "purchase_mission###mission_lantern_street", "purchase_mission###mission_lantern_street" } },
    { "panel", "NewsPaper", "a1", { "今日头条：元宵灯会开幕，金币特惠进行中！", "今日頭條：元宵燈會開幕，金幣特惠進行中！" } },
    { "panel", "NewsPaper", "a2", { "精选商品", "精選商品" } },
    { "ui", "NewspaperPopup", "daily_bonus_title", { "每日奖励", "每日獎勵" } },
};
// clang-format on

Value dayRecord(int day, const char* type, int value)
{
    // The day goes out as an integer but the reward value as text, so day 2 carries dayId 2 and
    // rewardValue "200".
    return record("DailyBonusVO",
        { { "dayId", Value::integer(day) }, { "rewardType", type }, { "rewardValue", std::to_string(value) } });
}

// The catalogue's record of a decoration or a mission, copied so that the featured one can differ.
Value decorationRecord(int did)
{
    const Value definitions = DemoGameData::decorationDefinitions();
    // Ids are compared as text, so the number is converted before the match. The first matching
    // record wins.
    for (const Value& definition : definitions.items())
        if (stringValueOf(definition["did"]) == std::to_string(did))
            return definition.deepCopy();
    // An unknown id gives a default Value. featuredItems writes fields into the result without
    // testing it, so the featured ids have to stay in the catalogue.
    return Value();
}

Value missionRecord(int mid)
{
    const Value stories = DemoGameData::storiesRecord()["stories"];
    // Missions are nested inside stories, so the search walks each story's missions and returns
    // from both loops at the first match.
    for (const Value& story : stories.items())
        for (const Value& mission : story["missions"].items())
            if (stringValueOf(mission["mid"]) == std::to_string(mid))
                return mission.deepCopy();
    return Value();
}

Value featured(int priority, const char* type, const std::string& id, Value definition)
{
    // The definition is taken by value and moved into the record, so a caller that passes a named
    // Value can go on using its own.
    return record("FeaturedItemVO",
        { { "priority", Value::integer(priority) }, { "itemType", type }, { "itemID", id },
            { "itemDefinition", std::move(definition) } });
}

// Newsprint: a warm paper in a brown frame.
std::string paperPicture(int width, int height)
{
    PngCanvas canvas(width, height);
    // The gradient goes first because it fills the background; the four frame strips are then laid
    // over its edges.
    canvas.verticalGradient(Rgba { 250, 244, 226 }, Rgba { 236, 224, 196 });
    canvas.fillRect(0, 0, width, 4, Rgba { 120, 90, 50 });
    canvas.fillRect(0, height - 4, width, 4, Rgba { 120, 90, 50 });
    canvas.fillRect(0, 0, 4, height, Rgba { 120, 90, 50 });
    canvas.fillRect(width - 4, 0, 4, height, Rgba { 120, 90, 50 });
    return canvas.png();
}

// The masthead band: red with gold rules and a lantern at each end.
std::string headerPicture(int width, int height)
{
    PngCanvas canvas(width, height);
    canvas.verticalGradient(Rgba { 190, 40, 36 }, Rgba { 140, 24, 24 });
    canvas.fillRect(0, 6, width, 3, Rgba { 240, 200, 90 });
    canvas.fillRect(0, height - 9, width, 3, Rgba { 240, 200, 90 });
    // The lanterns sit 60 pixels in from either end: at width 940 their centres are x = 60 and x =
    // 880. The cord is drawn before the body, which covers its lower end.
    for (int cx : { 60, width - 60 }) {
        canvas.fillRect(cx - 2, 12, 4, 14, Rgba { 90, 50, 20 });
        canvas.fillEllipse(cx, height / 2 + 6, 28, 34, Rgba { 250, 190, 60 });
        // The red body is 8 pixels narrower and 6 lower than the gold one on each side, which
        // leaves a gold outline.
        canvas.fillEllipse(cx, height / 2 + 6, 20, 28, Rgba { 230, 80, 40 });
        canvas.fillRect(cx - 10, height / 2 + 38, 20, 6, Rgba { 240, 200, 90 });
    }
    return canvas.png();
}

// The game's own promotion: a lantern-lit street at dusk.
std::string introPicture(int width, int height, Rgba sky)
{
    PngCanvas canvas(width, height);
    canvas.verticalGradient(sky, Rgba { 230, 150, 90 });
    canvas.fillEllipse(width * 4 / 5, height / 2, 26, 26, Rgba { 255, 240, 190 });
    canvas.fillRect(0, height * 2 / 3, width, height / 3, Rgba { 90, 60, 50 });
    for (int i = 0; i < 6; ++i) {
        // Spreads six lanterns evenly between margins of 40 pixels. At width 575 the step is 495 /
        // 5 = 99, so they hang at 40, 139 and so on up to 535. Multiplying before dividing keeps
        // the rounding error from adding up.
        const int x = 40 + i * (width - 80) / 5;
        canvas.fillRect(x - 1, 20, 2, 40, Rgba { 60, 40, 30 });
        canvas.fillEllipse(x, 72, 18, 22, Rgba { 235, 60, 40 });
        canvas.fillRect(x - 8, 92, 16, 4, Rgba { 250, 200, 80 });
    }
    // The roof's base lies on the line where the street begins, at two thirds of the height, so it
    // has to follow the street if that moves.
    canvas.fillTriangle(
        width / 3, height * 2 / 3, width / 2, height / 3, width * 2 / 3, height * 2 / 3, Rgba { 150, 60, 40 });
    return canvas.png();
}

// The first news: a heap of gold coins under a festival lantern.
std::string newsPicture(int width, int height)
{
    PngCanvas canvas(width, height);
    canvas.verticalGradient(Rgba { 60, 40, 90 }, Rgba { 150, 70, 90 });
    canvas.fillRect(width / 2 - 1, 0, 2, height / 5, Rgba { 40, 30, 20 });
    canvas.fillEllipse(width / 2, height * 3 / 10, width / 6, height / 7, Rgba { 235, 60, 40 });
    canvas.fillRect(
        width / 2 - width / 14, height * 3 / 10 + height / 7, width / 7, height / 30, Rgba { 250, 200, 80 });
    const int base = height * 5 / 6;
    // Rows are drawn from the bottom up so that each row overlaps the one below. They hold 6, 5, 4
    // and 3 coins, 18 in total.
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i <= 5 - row; ++i) {
            const int r = width / 16;
            // Starting one radius further right per row centres each coin over the gap below. At
            // width 305, r is 19: row 0 starts at 152 - 95 = 57 and row 1 at 76, both in steps of
            // 38.
            const int x = width / 2 - (5 - row) * r + i * 2 * r;
            const int y = base - row * r * 7 / 10;
            canvas.fillEllipse(x, y, r, r * 6 / 10, Rgba { 180, 120, 30 });
            // The lighter face is 3 pixels smaller each way, so r * 6 / 10 must exceed 3. That
            // needs r of at least 7, a width of 112 or more; the 153 wide picture has r = 9 and a
            // face 2 high.
            canvas.fillEllipse(x, y - 2, r - 3, r * 6 / 10 - 3, Rgba { 250, 210, 80 });
        }
    return canvas.png();
}

} // namespace

Value DemoNewsPaper::dailyBonus()
{
    // Each key repeats the day number inside its record, so the two must change together.
    return keyed({ { "1", dayRecord(1, "silver", 100) }, { "2", dayRecord(2, "silver", 200) },
        { "3", dayRecord(3, "silver", 300) }, { "4", dayRecord(4, "silver", 400) },
        { "5", dayRecord(5, "mystery_gift", 1) } });
}

Value DemoNewsPaper::featuredItems()
{
    // The golden fountain as the newspaper offers it: for gold from level 1.
    Value gold = decorationRecord(kFeaturedGoldDid);
    gold.set("unlock_level", "1");
    gold.set("unlock_cost", "0");
    // The cherry tree at a gold and a silver price: not featured, though catalogued.
    Value silver = decorationRecord(kFeaturedSilverDid);
    silver.set("ingame_cash_cost", "500");
    silver.set("unlock_cost", "0");
    silver.set("unlock_level", "1");
    // The keys only number the entries; the priority is a separate field, so entry 2 has priority
    // 1. Decorations use item type "2" and the scene "1". The definition inside must belong to the
    // itemID beside it, which is why both come from the same constant.
    return keyed({ { "1", featured(3, "2", std::to_string(kFeaturedGoldDid), gold) },
        { "2", featured(1, "2", std::to_string(kFeaturedSilverDid), silver) },
        { "3", featured(2, "1", std::to_string(kFeaturedSceneMid), missionRecord(kFeaturedSceneMid)) },
        { "4", featured(4, "3", "7", keyed({ { "name", "energy_pack" } })) } });
}

Value DemoNewsPaper::reply()
{
    return keyed({ { "dataVO", keyed({ { "daily_bonus", dailyBonus() }, { "featured_items", featuredItems() } }) } });
}

std::span<const DemoText> DemoNewsPaper::texts()
{
    return kNewsPaperTexts;
}

Status DemoNewsPaper::addTo(ContentBuilder& builder)
{
    const std::string bundle = std::string(kBundleFolder) + "/";
    if (Status added = builder.addFile(bundle + "bg_newspaper.png", paperPicture(980, 720)); !added)
        return added;
    if (Status added = builder.addFile(bundle + "header_newspaper.png", headerPicture(940, 96)); !added)
        return added;
    if (Status added = builder.addFile(bundle + "intro_575x250.png", introPicture(575, 250, Rgba { 70, 90, 160 }));
        !added)
        return added;
    if (Status added = builder.addFile(bundle + "intro_575x250_tw.png", introPicture(575, 250, Rgba { 60, 110, 150 }));
        !added)
        return added;
    // The name has no extension, so the two sizes can add their own endings: ".png" at 305 x 250
    // and "_iphone.png" at about half that.
    const std::string news = std::string("img/newspaper/") + kNewsPicture;
    if (Status added = builder.addAsset(news + ".png", newsPicture(305, 250)); !added)
        return added;
    return builder.addAsset(news + "_iphone.png", newsPicture(153, 125));
}

} // namespace tessaly::content
