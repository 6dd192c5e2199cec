/*
 * Builds the demo's promotion data: the advertising settings, the sponsor screen, the promoted
 * games in two reply forms, their texts, and the pictures these refer to. kGames feeds both game
 * lists and the pictures, and a game's position in it, counted from 1, numbers its image files.
 * The functions that return values only name the pictures; addTo draws and stores them, then
 * writes two player files, so paths have to agree between the two sides.
 */
#include "DemoPromotions.h"

#include "PngCanvas.h"
#include "ReplyValues.h"
#include "server/WireKinds.h"

#include <nlohmann/json.hpp>

#include <string>

namespace tessaly::content {

namespace {

// One promoted game. The name and gameId also occur as keys in kPromotionTexts, so a changed name
// or id needs its text rows changed too. The two colours are the ends of its picture's gradient.
struct DemoPromotedGame {
    const char* name;
    int gameId;
    const char* title;
    int rewardType;
    int rewardValue;
    Rgba top;
    Rgba bottom;
};

// The order matters: the first game gets tile_1 and share_1, the second tile_2 and share_2. Moving
// a row renumbers its pictures and its cpid.
constexpr DemoPromotedGame kGames[] = {
    { "TessalyPuzzle", 17, "Tessaly 拼图", 2, 50, Rgba { 120, 170, 230 }, Rgba { 40, 80, 150 } },
    { "TessalyFarm", 23, "Tessaly 农场", 1, 500, Rgba { 150, 210, 110 }, Rgba { 60, 120, 40 } },
    { "TessalyVoyage", 31, "Tessaly 远航", 2, 20, Rgba { 240, 190, 110 }, Rgba { 170, 90, 40 } },
};

// clang-format off
constexpr DemoText kPromotionTexts[] = {
    // The offers' titles by game id ("game<id>"), in the edition's characters.
    { "cross_promotions", "game17", "title", { "Tessaly 拼图", "Tessaly 拼圖" } },
    { "cross_promotions", "game23", "title", { "Tessaly 农场", "Tessaly 農場" } },
    { "cross_promotions", "game31", "title", { "Tessaly 远航", "Tessaly 遠航" } },
    { "cross_promotions", "TessalyPuzzle", "title", { "Tessaly 拼图", "Tessaly 拼圖" } },
    { "cross_promotions", "TessalyPuzzle", "description", { "把碎片拼成一幅幅花园美景。", "把碎片拼成一幅幅花園美景。" } },
    { "cross_promotions", "TessalyFarm", "title", { "Tessaly 农场", "Tessaly 農場" } },
    { "cross_promotions", "TessalyFarm", "description", { "种田、养鸡、开一家小小的农场。", "種田、養雞、開一家小小的農場。" } },
    { "cross_promotions", "TessalyVoyage", "title", { "Tessaly 远航", "Tessaly 遠航" } },
    { "cross_promotions", "TessalyVoyage", "description", { "驾船出海，寻找失落的岛屿。", "駕船出海，尋找失落的島嶼。" } },
    { "ui", "BurstlyInterstitialAd", "heading", { "广告", "廣告" } },
    { "ui", "BurstlyInterstitialAd", "hint", { "轻触任意处关闭", "輕觸任意處關閉" } },
};
// clang-format on

// A tile picture: a sky, hills and a sun in the game's colours.
std::string gamePicture(const DemoPromotedGame& game, int width, int height)
{
    PngCanvas canvas(width, height);
    canvas.verticalGradient(game.top, game.bottom);
    // Both radii use the width, so the sun stays round at either size: 27 pixels for a 220 x 150
    // tile and 15 for a 120 x 120 one.
    canvas.fillEllipse(width * 3 / 4, height / 4, width / 8, width / 8, Rgba { 255, 236, 140 });
    // The hills are centred on the bottom edge, so only their upper halves are seen.
    canvas.fillEllipse(width / 3, height, width / 2, height / 3, Rgba { 70, 130, 60 });
    canvas.fillEllipse(width * 5 / 6, height, width / 3, height / 4, Rgba { 50, 110, 50 });
    return canvas.png();
}

// The sponsor's picture, drawn for the screen it is made for.
std::string sponsorPicture(int width, int height)
{
    PngCanvas canvas(width, height);
    canvas.verticalGradient(Rgba { 250, 220, 150 }, Rgba { 200, 120, 60 });
    // Sizes are fractions of the canvas, so the same scene fits both screens. At 1024 x 768 the
    // ellipse has radii 256 and 192, and the triangle's tip at y = 192 just meets its top.
    canvas.fillEllipse(width / 2, height / 2, width / 4, height / 4, Rgba { 255, 250, 230 });
    canvas.fillTriangle(
        width / 2, height / 4, width / 3, height * 3 / 4, width * 2 / 3, height * 3 / 4, Rgba { 190, 70, 50 });
    return canvas.png();
}

} // namespace

Value DemoPromotions::burstlyInfo()
{
    return keyed({ { "burstlyPubID", "tessaly-demo-publisher" }, { "burstlyRefreshRate", 30 },
        { "burstlyZoneIPad", "zone-banner-pad" }, { "burstlyZoneIPhone", "zone-banner-phone" },
        { "burstlyIpadPostGameInterstitialZoneId", "zone-postgame-pad" },
        { "burstlyIphonePostGameInterstitialZoneId", "zone-postgame-phone" } });
}

Value DemoPromotions::sponsorScreen()
{
    // The image path has to match the asset key that addTo uses for the larger sponsor picture.
    return keyed({ { "image_url", "sponsor/sponsor_ipad.png" }, { "url", "https://tessaly.example/sponsor" },
        { "type", wireNumber(SponsorType::Timed) }, { "duration", 5 } });
}

Value DemoPromotions::crossPromotions()
{
    Value list = Value::array();
    // Counts from 1 in the order of kGames, as addTo does, so each record points at the share
    // picture drawn for its own game.
    int index = 1;
    for (const DemoPromotedGame& game : kGames) {
        list.append(record("CrossPromotionVO",
            { { "cpid", std::to_string(index) }, { "name", game.name },
                { "image_path", "xpromo/share_" + std::to_string(index) + ".png" },
                { "app_store_url", "https://tessaly.example/apps/" + std::to_string(game.gameId) } }));
        ++index;
    }
    return list;
}

Value DemoPromotions::offersReply()
{
    Value offers = Value::array();
    int index = 1;
    for (const DemoPromotedGame& game : kGames) {
        // The image path is the tile's asset key with "/cdn/" in front. The title here is the
        // table's single spelling; the versions for both scripts are in kPromotionTexts under
        // "game" and the id.
        offers.append(record("XPromoOfferVO",
            { { "game_title", game.title }, { "image_url", "/cdn/xpromo/tile_" + std::to_string(index) + ".png" },
                { "game_id", game.gameId }, { "reward_type", game.rewardType }, { "reward_value", game.rewardValue },
                { "game_launch_url", "https://tessaly.example/games/" + std::to_string(game.gameId) } }));
        ++index;
    }
    return keyed({ { "payload", offers } });
}

std::span<const DemoText> DemoPromotions::texts()
{
    return kPromotionTexts;
}

Status DemoPromotions::addTo(ContentBuilder& builder)
{
    int index = 1;
    for (const DemoPromotedGame& game : kGames) {
        // The number is read before it is increased, so both pictures of a game share it and the
        // first game gets 1.
        const std::string n = std::to_string(index++);
        if (Status added = builder.addAsset("xpromo/tile_" + n + ".png", gamePicture(game, 220, 150)); !added)
            return added;
        if (Status added = builder.addAsset("xpromo/share_" + n + ".png", gamePicture(game, 120, 120)); !added)
            return added;
    }
    if (Status added = builder.addAsset("sponsor/sponsor_ipad.png", sponsorPicture(1024, 768)); !added)
        return added;
    if (Status added = builder.addAsset("sponsor/sponsor_iphone.png", sponsorPicture(480, 320)); !added)
        return added;
    // A player of level 3 (350 experience) who sees ads, and the same player after paying once.
    const nlohmann::ordered_json ads
        = { { "user", { { "xp", 350 }, { "showFullScreenAd", true }, { "isPayer", false } } } };
    // ordered_json keeps the keys in the order written, and dump(1) indents by one space, so the
    // text comes out the same on each run.
    if (Status added = builder.addFile("players/ads.json", ads.dump(1)); !added)
        return added;
    // Differs from the first player only in isPayer, so that flag alone accounts for a difference
    // in behaviour between the two.
    const nlohmann::ordered_json payer
        = { { "user", { { "xp", 350 }, { "showFullScreenAd", true }, { "isPayer", true } } } };
    return builder.addFile("players/ads-payer.json", payer.dump(1));
}

} // namespace tessaly::content
