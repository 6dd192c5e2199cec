#include "DemoStartupReplies.h"
#include "ReplyValues.h"

#include "DemoBuildings.h"

#include "ContentLayout.h"
#include "DemoGameData.h"

#include <string>
#include <utility>

namespace tessaly::content {

namespace {

Value friendRecord(const char* userId, const char* playId, const char* garden, int xp)
{
    return record("BaseUserVO",
        { { "uid", userId }, { "play_id", playId }, { "garden_name", garden }, { "xp", xp },
            { "profile_pic_id", "1" } });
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
        neighbours.append(friendRecord(id.c_str(), ("TS" + id).c_str(), gardens[i % 5], 800 + 150 * i));
    }
    return keyed({ { "dataVO",
                       keyed({ { "friends",
                                   Value::array({ friendRecord("10002", "TS10002", "竹林小筑", 820),
                                       friendRecord("10003", "TS10003", "荷塘月色", 1540) }) },
                           { "pending_requests", Value::array() } }) },
        { "payload", keyed({ { "neighbors", keyed({ { "list", neighbours } }) } }) } });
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
    return keyed({ { "dataVO", keyed({ { "materials", Value::array() } }) } });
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
