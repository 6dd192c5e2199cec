/*
 * Builds the demo server's canned answers to the start-up requests as Value trees and hands them,
 * paired with their commands, to DemoGameData::addReplies. friendRecord is the common base of the
 * players in the friends, inbox and community replies, and the gardens reply is derived from the
 * friends reply so that both name the same neighbours. Definitions and placed buildings come from
 * DemoGameData, while the newspaper, the promotions and the upgrade rows come from their own
 * classes. Player ids, garden names and avatars repeated as literals in the friends list and the
 * inbox have to be kept in step by hand.
 */
#include "DemoStartupReplies.h"

#include "DemoNewsPaper.h"
#include "DemoPromotions.h"
#include "DemoUpgrades.h"
#include "ReplyValues.h"
#include "foundation/StringUtils.h"

#include "DemoBuildings.h"

#include "ContentLayout.h"
#include "DemoGameData.h"
#include "DemoSocialPictures.h"
#include "server/WireKinds.h"

#include <string>
#include <utility>

namespace tessaly::content {

namespace {

// The 10 x 10 expansion of the demo gardens.
constexpr int kNeighbourLargerGardenDid = 1502;

// A game user as the friends reply sends one; `extra` adds the record's own keys.
Value friendRecord(
    const char* className, const std::string& userId, const char* garden, int xp, int avatar, Members extra = {})
{
    // User 10002 gets play_id TS10002, sn_id 1000010002 and a picture file named after the id, so
    // a distinct userId is enough to keep these fields distinct too.
    Dictionary members({ { "uid", userId }, { "play_id", "TS" + userId }, { "sn_id", "10000" + userId },
        { "sn_type", "fbm" }, { "garden_name", garden }, { "xp", xp }, { "profile_pic_id", avatar },
        { "pic_square", "http://127.0.0.1/pictures/" + userId + ".png" } });
    // The extras go in after the base members because communityOnNetworkReply passes its own
    // sn_type, gamecenter, which has to win over the fbm set above.
    for (const auto& [key, value] : extra)
        members.set(key, value);
    return Value::object(className, std::move(members));
}

} // namespace

Value DemoStartupReplies::friendsReply()
{
    // The neighbour list counts the player too: as many entries as the first wonder needs
    // neighbours leaves that wonder one neighbour short.
    int required = 0;
    // Zero doubles as "no wonder seen yet", so the first wonder is taken as it is and later ones
    // can only lower the number: needs of 5, 3 and 8 give 3. Without a wonder the count stays 0,
    // and the neighbour list, and with it the gardens, comes out empty.
    for (const DemoBuilding& b : demoBuildings())
        if (b.kind == kWonder && (required == 0 || b.neighbours < required))
            required = b.neighbours;
    return friendsReplyWith(required);
}

Value DemoStartupReplies::friendsReplyWith(int entries)
{
    Value neighbours = Value::array();
    const char* const gardens[] = { "竹林小筑", "荷塘月色", "松风阁", "梅园", "竹溪" };
    // The likes the neighbours' gardens received: the leaderboard orders them (the player has 7).
    const int likes[] = { 5, 12, 0, 3, 8 };
    // Entry i takes id 10002 + i and 800 + 150 * i xp, so i = 2 is user 10004 with 1100 xp.
    // Gardens and likes are indexed modulo 5 and start over at the sixth entry. A count of zero or
    // less leaves the list empty.
    for (int i = 0; i < entries; ++i) {
        const std::string id = std::to_string(10002 + i);
        // The first neighbour plays on Game Center too.
        Value secondaries = Value::array(
            { record("SecondaryNetworkMappingVO", { { "sn_type", "gamecenter" }, { "sn_id", "G:" + id } }) });
        // The added 1 makes the neighbours' avatars cycle through 1 to kAvatarCount, so 0 does not
        // occur among them.
        const int avatar = 1 + i % DemoSocialPictures::kAvatarCount;
        if (i == 0)
            neighbours.append(friendRecord("NeighborVO", id, gardens[i % 5], 800 + 150 * i, avatar,
                { { "garden_liking_score", likes[i % 5] }, { "secondary_networks", secondaries } }));
        else
            neighbours.append(friendRecord(
                "NeighborVO", id, gardens[i % 5], 800 + 150 * i, avatar, { { "garden_liking_score", likes[i % 5] } }));
    }
    Value community = Value::array({ friendRecord("CommunityUserVO", "20001", "桃花坞", 2100, 2),
        friendRecord("CommunityUserVO", "20002", "兰亭", 450, 0) });
    Value incoming = Value::array({ friendRecord("PendingUserVO", "30001", "菊园", 1200, 3, { { "req_id", 501 } }) });
    Value outgoing = Value::array({ friendRecord("PendingUserVO", "30002", "柳岸", 300, 4, { { "req_id", 502 } }) });
    // gardensReply reads the neighbours back through payload, neighbors and list, so renaming one
    // of these keys has to be followed there.
    return keyed({ { "payload",
        keyed({ { "neighbors", keyed({ { "list", neighbours } }) },
            { "nonNeighbors",
                keyed({ { "community", keyed({ { "list", community } }) },
                    { "pending",
                        keyed({ { "in", keyed({ { "list", incoming } }) },
                            { "out", keyed({ { "list", outgoing } }) } }) } }) } }) } });
}

Value DemoStartupReplies::newspaperReply()
{
    return DemoNewsPaper::reply();
}

Value DemoStartupReplies::giftsReply()
{
    // The demo player is level 3: the first locked gift is already within reach.
    auto gift = [](int id, int type, int level, const char* title, const char* image) {
        // The id yields gift_key and hash, so gift 3 becomes g3 and h3. DemoTexts files titles
        // under GiftTitles by that key, g3 to g6, so renumbering one of those gifts means moving
        // its title as well.
        return Value::object("GiftVO",
            Dictionary({ { "title", title }, { "gift_id", Value::integer(id) }, { "gift_type", Value::integer(type) },
                { "gift_unlock_level", Value::integer(level) }, { "gift_key", "g" + std::to_string(id) },
                { "hash", "h" + std::to_string(id) }, { "image_url", image }, { "sender_user_id", "" },
                { "sender_image_url", "" } }));
    };
    return keyed({ { "payload",
        keyed({ { "UNLOCKED_GIFTS",
                    Value::array({ gift(1, 3, 1, "Mystery Gift", "gift_mystery.png"),
                        gift(2, 3, 1, "Energy +5", "gift_energy.png"), gift(3, 1, 1, "灯笼", "gift_lantern.png"),
                        gift(4, 1, 2, "盆景", "gift_bonsai.png") }) },
            { "LOCKED_GIFTS",
                Value::array(
                    { gift(5, 1, 3, "石狮", "gift_lion.png"), gift(6, 1, 12, "凉亭", "gift_pavilion.png") }) } }) } });
}

Value DemoStartupReplies::requestsReply()
{
    // The demo player's inbox: two neighbour requests, three gifts (a building, an energy can,
    // goggles), a challenge on the tea house's morning and a material request.
    auto sender = [](const std::string& uid, const char* garden, int avatar) {
        return friendRecord("CommunityUserVO", uid, garden, 600, avatar);
    };
    auto request = [&](int id, int kind, Value from, Members extra) {
        // The timestamp is midnight UTC of create_date, 20800 days of 86400 seconds, so the two
        // are to be changed together. What depends on request_type comes in through the extras:
        // gift ids for 1, mission and score for 4, mission and material for 5.
        Dictionary members({ { "request_id", id }, { "request_type", kind }, { "create_date", "2026-12-13" },
            { "create_date_timstamp", "1797120000" }, { "status", 0 }, { "sender", std::move(from) } });
        for (const auto& [key, value] : extra)
            members.set(key, value);
        return Value::object("RequestInboxVO", std::move(members));
    };
    // Senders 10002, 10003 and 20001 repeat the garden names they have in the friends reply, and
    // mission 1001 is the one with this title in DemoStories.
    Value list = Value::array({
        request(701, 0, sender("30003", "杏花村", 1), {}),
        request(702, 0, sender("30004", "听雨轩", 2), {}),
        request(711, 1, sender("10002", "竹林小筑", 1), { { "gift_type", 1 }, { "gift_id", 1201 } }),
        request(712, 1, sender("10003", "荷塘月色", 2), { { "gift_type", 3 }, { "gift_id", 1 } }),
        request(713, 1, sender("10002", "竹林小筑", 1), { { "gift_type", 3 }, { "gift_id", 6 } }),
        // From a player who is no neighbour: the scene selection offers the tea house as usual.
        request(721, 4, sender("20001", "桃花坞", 2),
            { { "mission_id", 1001 }, { "mission_title", "茶馆清晨" }, { "mission_score", 12000 } }),
        request(731, 5, sender("10002", "竹林小筑", 1), { { "mission_id", 1001 }, { "material_id", 2001 } }),
    });
    // A type 1 gift carries a building's did and is described under "decorations", a type 3 gift
    // under "gifts". The did is compared as text with 1201; if no definition matches, pavilion
    // stays a default Value.
    Value pavilion;
    const Value definitions = DemoGameData::decorationDefinitions();
    for (const Value& definition : definitions.items())
        if (stringValueOf(definition["did"]) == "1201")
            pavilion = definition;
    // The ids under "gifts" are numbered apart from giftsReply: 6 is the goggles here, but a gift
    // of type 1 there.
    return keyed({ { "payload",
        keyed({ { "requestInboxVOList", list }, { "decorations", keyed({ { "1201", pavilion } }) },
            { "gifts",
                keyed({ { "1",
                            keyed({ { "gift_id", 1 }, { "name", "energy" }, { "title", "Energy +5" },
                                { "energy", 5 } }) },
                    { "6", keyed({ { "gift_id", 6 }, { "name", "goggles" }, { "title", "放大镜" } }) } }) } }) } });
}

Value DemoStartupReplies::gardensReply()
{
    // One garden per demo neighbour: a share of the demo buildings of its own, its likes, and a
    // Blitz mission in the first one.
    const Value neighbours = friendsReply()["payload"]["neighbors"]["list"];
    const Value pieces = DemoGameData::placedBuildings();
    Dictionary gardens;
    int index = 0;
    for (const Value& neighbour : neighbours.items()) {
        const std::string uid = stringValueOf(neighbour["uid"]);
        Value placed = Value::array();
        int kept = 0;
        for (const Value& piece : pieces.items()) {
            // Gardens of their own: fewer buildings further down the list, the larger grid in
            // every other one, and no way to the scenes.
            const int did = intValueOf(piece["did"]);
            const bool expansion = did == kNeighbourLargerGardenDid;
            // The cap of 6 - index shrinks down the list: 6 for the first garden, 5 for the
            // second, 0 from the seventh on. The larger grid is exempt from the cap and stays in
            // gardens with an even index, yet it still raises kept, so when it comes early it
            // takes the room of one building.
            if (did == kTimeMachineDid || (expansion && index % 2 == 1) || (!expansion && kept >= 6 - index))
                continue;
            // The pieces serve all the gardens, so a kept one is copied into a dictionary of its
            // own, and the owner's uid is set last to replace any uid the piece brought along.
            Dictionary members;
            for (const auto& [key, value] : piece.entries())
                members.set(key, value.deepCopy());
            members.set("uid", uid);
            placed.append(Value::object("MuseumDecorationVO", std::move(members)));
            ++kept;
        }
        Dictionary user;
        for (const auto& [key, value] : neighbour.entries())
            user.set(key, value.deepCopy());
        gardens.set(uid,
            keyed({ { "user", Value::object("NeighborVO", std::move(user)) }, { "museum_decorations", placed },
                { "decoration_definitions", Value::array() }, { "harvests", Value::array() },
                { "neighbor_bonus_visit",
                    keyed({ { "xp", 800 }, { "energy", 10 }, { "ingame_cur", 50 }, { "rewarded_xp", 5 },
                        { "rewarded_energy", 2 }, { "rewarded_ingame", 50 } }) },
                { "has_liked", 0 }, { "is_blitz_valid", index == 0 ? 1 : 0 } }));
        ++index;
    }
    return keyed({ { "gardens", Value(std::move(gardens)) } });
}

Value DemoStartupReplies::abTestReply()
{
    return keyed(
        { { "payload", record("ABTestVO", { { "interstitial_frequency", "3" }, { "newspaper_variant", "a" } }) } });
}

Value DemoStartupReplies::materialsReply()
{
    Value materials = Value::array();
    const Value definitions = DemoGameData::decorationDefinitions();
    // Materials and time crystals pass the filter with their definitions unchanged, so they agree
    // with what decorationsReply sends in full.
    for (const Value& definition : definitions.items()) {
        const std::string kind = stringValueOf(definition["kind"]);
        if (kind == wireText(DecorationKind::Material) || kind == wireText(DecorationKind::TimeCrystal))
            materials.append(definition);
    }
    return keyed({ { "dataVO",
        keyed({ { "upgrade_reqs", DemoUpgrades::requirementRows() }, { "decoration_definitions", materials } }) } });
}

Value DemoStartupReplies::decorationsReply()
{
    return keyed({ { "dataVO", keyed({ { "decoration_definitions", DemoGameData::decorationDefinitions() } }) } });
}

Value DemoStartupReplies::xpromoReply()
{
    return DemoPromotions::offersReply();
}

Value DemoStartupReplies::communityOnNetworkReply()
{
    // Two community players of the game found on a network.
    return keyed({ { "payload",
        Value::array({ friendRecord("CommunityUserVO", "20011", "竹影", 900, 3, { { "sn_type", "gamecenter" } }),
            friendRecord("CommunityUserVO", "20012", "石泉", 1500, 4, { { "sn_type", "gamecenter" } }) }) } });
}

Status DemoStartupReplies::addTo(ContentBuilder& builder)
{
    // A reply method reaches the builder only through this table. gardensReply calls friendsReply
    // itself, so the entries do not depend on their order. The client error log needs no method of
    // its own: it gets a plain acknowledgement.
    const std::pair<ServerCommand, Value> replies[] = {
        { ServerCommand::FriendsGetAllFriends, friendsReply() },
        { ServerCommand::NewspaperGetNewsPaperData, newspaperReply() },
        { ServerCommand::GiftGetAllGifts, giftsReply() },
        { ServerCommand::RequestsGet, requestsReply() },
        { ServerCommand::MuseumLoad, gardensReply() },
        { ServerCommand::UserGetABTestValues, abTestReply() },
        { ServerCommand::MuseumGetMaterials, materialsReply() },
        { ServerCommand::MuseumGetDecorations, decorationsReply() },
        { ServerCommand::XPromoGetOffers, xpromoReply() },
        { ServerCommand::UserGetCommunityOnNetwork, communityOnNetworkReply() },
        { ServerCommand::ErrorLogClientError, keyed({ { "dataVO", keyed({ { "logged", true } }) } }) },
    };
    return DemoGameData::addReplies(builder, replies);
}

} // namespace tessaly::content
