#include "DemoStartupReplies.h"
#include "DemoUpgrades.h"
#include "ReplyValues.h"
#include "foundation/StringUtils.h"

#include "DemoBuildings.h"

#include "ContentLayout.h"
#include "DemoGameData.h"
#include "DemoSocialPictures.h"

#include <string>
#include <utility>

namespace tessaly::content {

namespace {

// A game user as the friends reply sends one; `extra` adds the record's own keys.
Value friendRecord(
    const char* className, const std::string& userId, const char* garden, int xp, int avatar, Members extra = {})
{
    Dictionary members({ { "uid", userId }, { "play_id", "TS" + userId }, { "sn_id", "10000" + userId },
        { "sn_type", "fbm" }, { "garden_name", garden }, { "xp", xp }, { "profile_pic_id", avatar },
        { "pic_square", "http://127.0.0.1/pictures/" + userId + ".png" } });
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
    for (const DemoBuilding& b : demoBuildings())
        if (b.kind == kWonder && (required == 0 || b.neighbours < required))
            required = b.neighbours;
    return friendsReplyWith(required);
}

Value DemoStartupReplies::friendsReplyWith(int entries)
{
    Value neighbours = Value::array();
    const char* const gardens[] = { "竹林小筑", "荷塘月色", "松风阁", "梅园", "竹溪" };
    for (int i = 0; i < entries; ++i) {
        const std::string id = std::to_string(10002 + i);
        // The first neighbour plays on Game Center too.
        Value secondaries = Value::array(
            { record("SecondaryNetworkMappingVO", { { "sn_type", "gamecenter" }, { "sn_id", "G:" + id } }) });
        if (i == 0)
            neighbours.append(friendRecord("NeighborVO", id, gardens[i % 5], 800 + 150 * i,
                1 + i % DemoSocialPictures::kAvatarCount, { { "secondary_networks", secondaries } }));
        else
            neighbours.append(friendRecord(
                "NeighborVO", id, gardens[i % 5], 800 + 150 * i, 1 + i % DemoSocialPictures::kAvatarCount));
    }
    Value community = Value::array({ friendRecord("CommunityUserVO", "20001", "桃花坞", 2100, 2),
        friendRecord("CommunityUserVO", "20002", "兰亭", 450, 0) });
    Value incoming = Value::array({ friendRecord("PendingUserVO", "30001", "菊园", 1200, 3, { { "req_id", 501 } }) });
    Value outgoing = Value::array({ friendRecord("PendingUserVO", "30002", "柳岸", 300, 4, { { "req_id", 502 } }) });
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
    return keyed({ { "dataVO",
        keyed({ { "headline", "花园日报：春季庙会开幕" },
            { "articles",
                Value::array({ keyed({ { "title", "新建筑：石拱桥" }, { "body", "本周在商店限时出售。" } }),
                    keyed({ { "title", "每日奖励" }, { "body", "连续登录五天可获得特别装饰。" } }) }) } }) } });
}

Value DemoStartupReplies::giftsReply()
{
    return keyed({ { "dataVO",
        keyed({ { "unlocked_gifts",
                    Value::array({ keyed({ { "gift_id", 1 }, { "name", "灯笼" }, { "did", "1001" } }),
                        keyed({ { "gift_id", 2 }, { "name", "盆景" }, { "did", "1002" } }) }) },
            { "locked_gifts",
                Value::array({ keyed({ { "gift_id", 3 }, { "name", "石狮" }, { "level", 8 } }) }) } }) } });
}

Value DemoStartupReplies::requestsReply()
{
    return keyed({ { "dataVO", keyed({ { "requests", Value::array() }, { "count", 0 } }) } });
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
    for (const Value& definition : definitions.items()) {
        const std::string kind = stringValueOf(definition["kind"]);
        if (kind == "10" || kind == "11")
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
    return keyed({ { "dataVO", keyed({ { "offers", Value::array() } }) } });
}

Status DemoStartupReplies::addTo(ContentBuilder& builder)
{
    const std::pair<const char*, Value> replies[] = {
        { "friends.getAllFriends", friendsReply() },
        { "newspaper.getNewsPaperData", newspaperReply() },
        { "gift.getAllGifts", giftsReply() },
        { "requests.get", requestsReply() },
        { "user.getABTestValues", abTestReply() },
        { "museum.get_materials", materialsReply() },
        { "museum.get_decorations", decorationsReply() },
        { "xpromo.getOffers", xpromoReply() },
        { "error.logClientError", keyed({ { "dataVO", keyed({ { "logged", true } }) } }) },
    };
    return DemoGameData::addReplies(builder, replies);
}

} // namespace tessaly::content
