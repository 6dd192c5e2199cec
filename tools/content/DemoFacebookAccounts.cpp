/*
 * Turns one table of accounts into three things that must agree: the accounts file, a drawn
 * portrait for each account, and the reply that lists the friends who play. addTo writes them in
 * that order, passing the reply to DemoGameData::addReplies, and stops at the first failure. A
 * friend added to the table appears in the file and gets a photo; only one with a game id also
 * enters the reply.
 */
#include "DemoFacebookAccounts.h"

#include "ContentLayout.h"
#include "DemoGameData.h"
#include "PngCanvas.h"
#include "ReplyValues.h"

#include <nlohmann/json.hpp>

namespace tessaly::content {

namespace {

struct FacebookAccount {
    const char* id;
    const char* firstName;
    const char* lastName;
    Rgba colour;
    const char* gameUid; // "" for a friend who does not play
    int xp;
};

// With an empty game id the player's entry carries neither "uid" nor "xp".
constexpr FacebookAccount kPlayer { "100001", "小蘭", "林", { 220, 120, 140 }, "", 0 };
constexpr FacebookAccount kFriends[] = {
    { "100011", "美玲", "王", { 90, 160, 220 }, "10002", 820 },
    { "100012", "志豪", "陳", { 110, 190, 120 }, "10003", 1540 },
    { "100013", "雅婷", "張", { 240, 190, 80 }, "", 0 },
    { "100014", "家豪", "李", { 170, 120, 210 }, "", 0 },
    { "100015", "怡君", "黃", { 90, 200, 190 }, "", 0 },
    { "100016", "俊傑", "吳", { 230, 140, 90 }, "", 0 },
};

// Used both for the file's place and for the "photo" value, so the accounts file points at the
// picture that addTo stores.
std::string photoPath(const FacebookAccount& account)
{
    return std::string(kFacebookPhotosFolder) + "/" + account.id + ".png";
}

// A square portrait: the account's colour with a lighter head and shoulders.
std::string portrait(const FacebookAccount& account)
{
    PngCanvas canvas(50, 50, account.colour);
    // The sums are ints and are capped before going back to bytes: { 240, 190, 80 } becomes { 255,
    // 250, 140 } instead of wrapping round.
    const Rgba light { std::uint8_t(std::min(255, account.colour.r + 60)),
        std::uint8_t(std::min(255, account.colour.g + 60)), std::uint8_t(std::min(255, account.colour.b + 60)) };
    canvas.fillEllipse(25, 19, 10, 11, light);
    // The shoulders are centred on y 50, just below the canvas, so only the upper half of the
    // ellipse shows.
    canvas.fillEllipse(25, 50, 19, 15, light);
    return canvas.png();
}

nlohmann::ordered_json accountJson(const FacebookAccount& account)
{
    // The full name is family name first with no space between. ordered_json keeps the members in
    // the order written here.
    nlohmann::ordered_json json { { "id", account.id }, { "first_name", account.firstName },
        { "last_name", account.lastName }, { "name", std::string(account.lastName) + account.firstName },
        { "photo", photoPath(account) } };
    // Tests the first character, so gameUid may be empty but not null.
    if (*account.gameUid) {
        json["uid"] = account.gameUid;
        json["xp"] = account.xp;
    }
    return json;
}

} // namespace

std::string DemoFacebookAccounts::accountsJson()
{
    nlohmann::ordered_json accounts;
    accounts["appId"] = kApplicationId;
    accounts["player"] = accountJson(kPlayer);
    // Set explicitly so that an empty friend table would still give [] rather than null.
    accounts["friends"] = nlohmann::ordered_json::array();
    for (const auto& friendAccount : kFriends)
        accounts["friends"].push_back(accountJson(friendAccount));
    return accounts.dump(2) + "\n";
}

Value DemoFacebookAccounts::appFriendsReply()
{
    Value players = Value::array();
    for (const auto& friendAccount : kFriends)
        if (*friendAccount.gameUid)
            players.append(keyed({ { "sn_id", friendAccount.id }, { "uid", friendAccount.gameUid },
                { "xp", Value::integer(friendAccount.xp) } }));
    return keyed({ { "payload", keyed({ { "fbm", players } }) } });
}

Status DemoFacebookAccounts::addTo(ContentBuilder& builder)
{
    if (Status added = builder.addFile(kFacebookAccountsFile, accountsJson()); !added)
        return added;
    if (Status added = builder.addFile(photoPath(kPlayer), portrait(kPlayer)); !added)
        return added;
    for (const auto& friendAccount : kFriends)
        if (Status added = builder.addFile(photoPath(friendAccount), portrait(friendAccount)); !added)
            return added;
    const std::pair<ServerCommand, Value> replies[] = { { ServerCommand::UserGetAppFriends, appFriendsReply() } };
    return DemoGameData::addReplies(builder, replies);
}

} // namespace tessaly::content
