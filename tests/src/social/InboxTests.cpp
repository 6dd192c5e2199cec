// The requests inbox: its load into the friend model's lists and what each answer kind does
// when its reply comes back.

#include "SocialGameHostFixture.h"
#include "amf/KeyedDecoder.h"
#include "foundation/ApplicationHome.h"
#include "foundation/PropertyList.h"
#include "server/Logger/TraceLogger.h"
#include "server/ServerSession.h"
#include "server/missions/HOGModel.h"
#include "server/vo/MissionVO.h"
#include "server/vo/StoryVO.h"
#include "shell/SharedNames.h"
#include "social/CommunityUserVO.h"
#include "social/GiftManager.h"
#include "social/ISocialGameHost.h"
#include "social/RequestInboxVO.h"
#include "social/SocialActions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tessaly::test {

namespace {

// Builds one inbox entry in wire form. Fields in `extra` are carried over, but its `request_id`
// and `request_type` are overwritten by `id` and `kind`. An `extra` that is not keyed is dropped
// for an empty dictionary.
Value request(int id, int kind, Value extra = Value::dictionary())
{
    Value r = extra.isKeyed() ? extra : Value::dictionary();
    r.set("request_id", Value::integer(id));
    r.set("request_type", Value::integer(kind));
    // Covers both a missing sender and one passed explicitly as null; either way the entry gets
    // the plain 20001 sender, which later cases rely on by uid.
    if (r["sender"].isNullish())
        r.set("sender", Value::dictionary({ { "uid", "20001" }, { "play_id", "TS20001" } }));
    return r;
}

// Keeps the list's own order, so comparing the result with an expected vector checks order and
// duplicates as well as membership.
std::vector<int> idsOf(const std::vector<Value>& list)
{
    std::vector<int> ids;
    for (const Value& v : list)
        ids.push_back(intValueOf(v["request_id"]));
    return ids;
}

} // namespace

// Drives the inbox from both ends: `loadInbox` stores a canned reply straight through the action's
// static method, while `answer` goes through the manager and then completes the action it started.
// Tests therefore load first and answer second, and read the outcome from the shared models, the
// popups and the recording game host.
class InboxTests : public SocialManagerFixture {
protected:
    InboxTests()
    {
        // The host's member initialiser has already run by the time this body executes, although
        // the member is declared at the end of the class. The popup is registered so that a
        // shortage of energy has a panel to show.
        m_social->parts().gameHost = gameHost;
        ViewManager::sharedInstance()->registerPopupClass(names::kNotEnoughEnergyPopUp,
            [this] { return std::make_shared<LoggedPanel>(popups, names::kNotEnoughEnergyPopUp); });
    }

    // Six requests covering kinds 0, 1, 2, 4 and 5. Kind 0 appears twice, as 1 and 6, so one can
    // be ignored while the other stays. Request 3, of kind 2, turns up in none of the lists
    // checked here. Request 4 names mission 77, which `missionCosting` supplies.
    static Value inboxReply()
    {
        return Value::dictionary({ { "payload",
            Value::dictionary(
                { { "requestInboxVOList",
                      Value::array({ request(1, 0), request(2, 1), request(3, 2),
                          request(4, 4, Value::dictionary({ { "mission_id", 77 } })), request(5, 5), request(6, 0) }) },
                    { "decorations", Value::dictionary({ { "501", "house" }, { "502", "tower" } }) },
                    { "gifts", Value::dictionary({ { "1", "can" } }) } }) } });
    }
    void loadInbox(bool upgrades)
    {
        // Set before the store, because whether the load touches the material list depends on this
        // rule.
        rules->isUpgradeBuildingEnabled = upgrades;
        RequestsGetAction::storeInbox(ServerSession::innermost(), inboxReply());
    }
    // Answers request `id` with `kind` and completes the reply with `payload`.
    void answer(int id, int kind, Value payload = Value::dictionary())
    {
        // Decides which manager call is used: these four kinds accept, and the others the tests
        // pass, 10013 and 10014, ignore.
        const bool accept = kind == 10010 || kind == 10011 || kind == 10012 || kind == 10015;
        if (accept)
            manager()->acceptFriendRequest(std::to_string(id), kind);
        else
            manager()->ignoreFriendRequest(std::to_string(id), kind);
        // The reply echoes the parameters of the action just started, so it has to be built after
        // the accept or ignore call; before it, `started.back()` would be some earlier action.
        Value reply = Value::dictionary({ { "payload", payload },
            { "action", Value::dictionary({ { "m_actionParameter", started.back().parameters } }) } });
        complete(started.size() - 1, reply);
    }
    // Installs a single story holding mission 77, the one request 4 points at. The scene's name
    // and path are what the host should be handed when the challenge starts.
    void missionCosting(int energyCost)
    {
        auto mission = std::make_shared<MissionVO>();
        mission->mid = "77";
        mission->energy_cost = std::to_string(energyCost);
        mission->scene = Value::dictionary({ { "name", "tea_house" }, { "background_path", "scenes/tea.zip" } });
        auto story = std::make_shared<StoryVO>();
        story->stid = 101;
        story->missions = Value::array({ Value::object("MissionVO", {}, mission) });
        HOGModel::shared()->set_stories({ story });
    }

    std::shared_ptr<RecordingGameHost> gameHost = std::make_shared<RecordingGameHost>();
};

TEST_F(InboxTests, ALoadSplitsTheInboxByKind)
{
    auto friends = FriendModel::sharedInstance();
    // A seed that no reply contains. With upgrades off it must survive the load, giving { 99 };
    // with upgrades on it is replaced, giving { 5 }. The off case runs first because the on case
    // wipes the seed.
    friends->setMaterialRequestList({ request(99, 5) });
    struct Case {
        bool upgrades;
        std::vector<int> materials;
    };
    for (const Case& c : { Case { false, { 99 } }, Case { true, { 5 } } }) {
        loadInbox(c.upgrades);
        // Holds on both passes, so a second load replaces the list; appending would give 1, 6, 1,
        // 6.
        EXPECT_EQ(idsOf(friends->pendingUserRequestInboxVOList()), (std::vector<int> { 1, 6 }));
        EXPECT_EQ(idsOf(friends->giftsList()), (std::vector<int> { 2 }));
        EXPECT_EQ(idsOf(friends->challengeList()), (std::vector<int> { 4 }));
        EXPECT_EQ(idsOf(friends->materialRequestList()), c.materials) << c.upgrades;
    }
    EXPECT_EQ(friends->giftDecorationsList().size(), 2u);
    EXPECT_EQ(friends->giftNormalGiftsList().size(), 1u);
    // The reply carries no progress mark, so this zero comes from the load.
    EXPECT_EQ(intValueOf(friends->challengeList()[0][RequestInboxVO::kInProgressKey]), 0);
    EXPECT_EQ(stringValueOf(friends->challengeList()[0]["sender"]["uid"]), "20001");
    // The coordinator's start-up load and the manager's share the action and its keyed argument.
    manager()->sendRequestGetAction();
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(startedNames().back(), "RequestsGetAction 100");
    EXPECT_EQ(started.back().parameters.describe(), Value::dictionary({ { "type", "-1" } }).describe());
}

// An inbox may hold thousands of gifts: its entries share one key list, and each keeps its sender
// as the user record alone, copied out of the reply, one for all of a sender's requests; a sender
// sent without a record is kept as sent, copied.
TEST_F(InboxTests, TheEntriesShareTheirKeysAndKeepEachSenderOnceApartFromTheReply)
{
    // Makes a sender as a typed object holding both its raw members and a decoded record, unlike
    // the plain dictionary that `request` falls back to.
    auto sender = [](const std::string& uid, const std::string& garden) {
        Dictionary members({ { "uid", uid }, { "garden_name", garden }, { "play_id", "TS" + uid } });
        auto record = std::make_shared<CommunityUserVO>(KeyedDecoder(Value(members)));
        return Value::object(CommunityUserVO::kClassName, members, record);
    };
    Value list = Value::array();
    // Entries 0 to 3 alternate between two typed senders: even ones are 30002 with Garden0, odd
    // ones 30001 with Garden1. Each is built separately, so any sharing found later was made by
    // the load. Entries 4 and 5 pass null and receive the plain default sender.
    for (int i = 0; i < 6; ++i)
        list.append(request(10 + i, RequestInboxVO::kGift,
            Value::dictionary({ { "gift_id", Value::integer(i) },
                { "sender",
                    i < 4 ? sender(i % 2 ? "30001" : "30002", "Garden" + std::to_string(i % 2)) : Value() } })));
    const Value reply = Value::dictionary({ { "payload", Value::dictionary({ { "requestInboxVOList", list } }) } });
    RequestsGetAction::storeInbox(ServerSession::innermost(), reply);

    const auto& gifts = FriendModel::sharedInstance()->giftsList();
    ASSERT_EQ(gifts.size(), 6u);
    for (const Value& gift : gifts) {
        ASSERT_TRUE(gift.isDictionary());
        EXPECT_EQ(gift.entries().sharedNames(), RequestInboxVO::entryNames());
    }
    // The gift's own field survives the move to the shared key list, and the entries keep the
    // reply's order.
    EXPECT_EQ(intValueOf(gifts[3]["gift_id"]), 3);
    EXPECT_EQ(intValueOf(gifts[3][RequestInboxVO::kInProgressKey]), RequestInboxVO::kNotAnswered);
    // Requests 0 and 2 come from 30002, 1 and 3 from 30001: one kept sender each, not the reply's.
    EXPECT_EQ(gifts[0]["sender"].identity(), gifts[2]["sender"].identity());
    EXPECT_EQ(gifts[1]["sender"].identity(), gifts[3]["sender"].identity());
    EXPECT_NE(gifts[0]["sender"].identity(), gifts[1]["sender"].identity());
    // Entry 0 is the first from its sender, the likeliest place for the reply's own object to have
    // been kept in place of a copy.
    EXPECT_NE(gifts[0]["sender"].identity(), list.at(0)["sender"].identity());
    auto kept = gifts[1]["sender"].recordAs<CommunityUserVO>();
    ASSERT_TRUE(kept);
    // The record inside must be a separate object too; a new wrapper around the reply's record
    // would pass the identity check above and fail here.
    EXPECT_NE(kept, list.at(1)["sender"].recordAs<CommunityUserVO>());
    EXPECT_EQ(kept->userId, "30001");
    EXPECT_EQ(kept->garden_name, "Garden1");
    EXPECT_EQ(gifts[1]["sender"].className(), CommunityUserVO::kClassName);
    // Sent without a record: kept as sent, a copy of its own.
    EXPECT_EQ(stringValueOf(gifts[5]["sender"]["uid"]), "20001");
    EXPECT_NE(gifts[5]["sender"].identity(), list.at(5)["sender"].identity());
}

TEST_F(InboxTests, EachAnswerKindActsOnItsList)
{
    auto friends = FriendModel::sharedInstance();
    // `list` is a pointer to the getter of the list the answer should affect, and `left` holds the
    // ids expected there afterwards.
    struct Case {
        int kind;
        int id;
        const std::vector<Value>& (FriendModel::*list)() const;
        std::vector<int> left;
    };
    // The rows share one load, so their effects add up. Accepting 1 leaves { 1, 6 }, and ignoring
    // 6 then leaves { 1 }. The challenge and material lists hold one entry each and end empty.
    const Case cases[] = {
        { 10010, 1, &FriendModel::pendingUserRequestInboxVOList, { 1, 6 } },
        { 10013, 6, &FriendModel::pendingUserRequestInboxVOList, { 1 } },
        { 10014, 4, &FriendModel::challengeList, {} },
        { 10015, 5, &FriendModel::materialRequestList, {} },
    };
    // Upgrades must be on, or request 5 would not reach the material list and the last row would
    // prove nothing.
    loadInbox(true);
    for (const Case& c : cases) {
        answer(c.id, c.kind);
        EXPECT_EQ(idsOf((*friends.*c.list)()), c.left) << c.kind;
    }
    // An accepted neighbour request stays in the list and is marked with 2, whereas the ignored
    // one was removed.
    EXPECT_EQ(intValueOf(friends->pendingUserRequestInboxVOList()[0][RequestInboxVO::kInProgressKey]), 2);
    EXPECT_EQ(manager()->currentProcessedRequestId, 5) << "only a neighbour accept resets it";
    // The last row left the current id at 5; accepting request 1 again brings it back to -1.
    answer(1, 10010);
    EXPECT_EQ(manager()->currentProcessedRequestId, -1);
    EXPECT_EQ(manager()->numPendingRequests(), 0);
    EXPECT_TRUE(manager()->isRefreshScheduled());
}

TEST_F(InboxTests, AnAcceptedChallengeStartsItsSceneWhenEnergyAllows)
{
    auto friends = FriendModel::sharedInstance();
    auto user = UserModel::shared();
    missionCosting(5);
    struct Case {
        int energy;
        bool started;
    };
    // The mission costs 5, so 4 and 5 sit on either side of the limit: energy equal to the cost is
    // enough.
    for (const Case& c : { Case { 4, false }, Case { 5, true } }) {
        loadInbox(true);
        gameHost->log.clear();
        popups.clear();
        // Shown before answering so that its closing can be observed when the scene starts.
        ViewManager::sharedInstance()->showPopup("SocialPopUp", nullptr);
        user->setEnergy(c.energy);
        answer(4, 10011);
        EXPECT_EQ(manager()->numPendingRequests(), 0) << "the answer is given back either way";
        EXPECT_TRUE(manager()->isRefreshScheduled());
        if (c.started) {
            // The whole log is compared, which fixes the order: the old scene is hidden before the
            // new one starts.
            EXPECT_EQ(gameHost->log,
                (std::vector<std::string> { "hideHOGScene",
                    "startHOGScene "
                        + Value::dictionary(
                            { { "sceneName", "tea_house" }, { "mid", "77" }, { "sceneURL", "scenes/tea.zip" } })
                              .describe() }));
            EXPECT_TRUE(friends->challengeList().empty());
            EXPECT_FALSE(ViewManager::sharedInstance()->isPopupVisible("SocialPopUp"));
        } else {
            // The scene is hidden even when energy is short; what is missing is the start. The
            // challenge stays in the list, so it can be accepted later.
            EXPECT_EQ(gameHost->log, (std::vector<std::string> { "hideHOGScene" }));
            EXPECT_EQ(idsOf(friends->challengeList()), (std::vector<int> { 4 }));
            EXPECT_TRUE(ViewManager::sharedInstance()->isPopupVisible("NotEnoughEnergyPopUp"));
            // Closed so that the shortage popup does not carry over into the pass where energy
            // suffices.
            ViewManager::sharedInstance()->closePopup("NotEnoughEnergyPopUp");
        }
    }
}

TEST_F(InboxTests, AnAcceptedGiftReachesThePlayer)
{
    auto user = UserModel::shared();
    // The counts held are the server's: one at the top of their range stays there.
    constexpr int kMost = std::numeric_limits<std::int32_t>::max();
    // The bottom of the range shows that the guard applies to the top alone: one more pair of
    // goggles gives `kLeast + 1`.
    constexpr int kLeast = std::numeric_limits<std::int32_t>::min();
    // `held` is loaded into all three counters before the answer, and the last three fields are
    // the values expected after it.
    struct Case {
        const char* type;
        const char* id;
        int held;
        int cans, thermometers, goggles;
    };
    // Under type 3, id 1 adds a can, 5 a thermometer and 6 goggles. Id 9 adds nothing, and neither
    // does id 1 under type 2, so both fields have to match. The `kMost` rows would overflow if the
    // increment were not capped.
    const Case cases[] = { { "3", "1", 0, 1, 0, 0 }, { "3", "5", 0, 0, 1, 0 }, { "3", "6", 0, 0, 0, 1 },
        { "3", "9", 0, 0, 0, 0 }, { "2", "1", 0, 0, 0, 0 }, { "3", "1", kMost, kMost, kMost, kMost },
        { "3", "5", kMost, kMost, kMost, kMost }, { "3", "6", kMost, kMost, kMost, kMost },
        { "3", "6", kLeast, kLeast, kLeast, kLeast + 1 } };
    for (const Case& c : cases) {
        // Setting the three counts together exposes a gift credited to the wrong counter and
        // clears what the previous row added.
        user->setEnergyCans(c.held);
        user->setThermometer(c.held);
        user->setGoggles(c.held);
        loadInbox(true);
        answer(2, 10012,
            Value::dictionary({ { "data", Value::dictionary({ { "gift_type", c.type }, { "gift_id", c.id } }) } }));
        EXPECT_EQ(user->energyCans(), c.cans) << c.type << c.id;
        EXPECT_EQ(user->thermometer(), c.thermometers) << c.type << c.id;
        EXPECT_EQ(user->goggles(), c.goggles) << c.type << c.id;
    }
}

// A building gift reaches the inventory with the placed record the server answers; a material
// adds nothing; a reply without the placed record adds nothing either, says so in the trace and
// leaves the gift unanswered in the list.
TEST_F(InboxTests, ABuildingGiftGoesToTheInventoryUnlessItIsAMaterialOrUnanswered)
{
    auto user = UserModel::shared();
    struct Case {
        const char* did;
        const char* kind;
        bool placedRecord;
        bool added, answered, traced;
    };
    // Each row has its own did, so a decoration added by one cannot satisfy another's lookup. The
    // trace is searched whole, without clearing between rows, so the traced row comes last: a
    // later row expecting silence could still find its line.
    const Case cases[] = {
        { "1201", "7", true, true, true, false },
        { "2001", "10", true, false, true, false },
        { "1202", "7", false, false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.did);
        loadInbox(true);
        Value data = Value::dictionary({ { "gift_type", "1" }, { "gift_id", c.did },
            { "d_vo", Value::dictionary({ { "did", c.did }, { "kind", c.kind }, { "resource_path", "bld_gift" } }) } });
        if (c.placedRecord)
            data.set("md_vo", Value::dictionary({ { "mdid", 55 }, { "did", c.did } }));
        answer(2, 10012, Value::dictionary({ { "data", data } }));
        EXPECT_EQ(game->getDecorationWithDid(intValue(c.did)) != nullptr, c.added);
        EXPECT_EQ(user->getInventoryDataWithDid(Value(c.did)).size(), c.added ? 1u : 0u);
        const auto gifts = FriendModel::sharedInstance()->giftsList();
        // The gift remains listed in every row; what tells an answered one apart is its progress
        // mark.
        ASSERT_EQ(gifts.size(), 1u);
        EXPECT_EQ(intValueOf(gifts[0][RequestInboxVO::kInProgressKey]) == RequestInboxVO::kAnswerDone, c.answered);
        const auto ring = TraceLogger::shared().ringLines();
        EXPECT_EQ(std::any_of(ring.begin(), ring.end(),
                      [](const std::string& line) { return line.find("without its md_vo") != std::string::npos; }),
            c.traced);
    }
}

TEST_F(InboxTests, AGiftStaysReturnableUnlessOneWentBackWithinADay)
{
    auto friends = FriendModel::sharedInstance();
    // A fixed clock makes the stamp arithmetic below exact.
    game->setM_currentServerTime(1'000'000);
    const auto file = ApplicationHome::current()->cachesFolder() / GiftStamps::kFileName;
    struct Case {
        std::optional<int> sentAgo;
        bool kept;
    };
    // The day's limit is inclusive. Sent 86400 seconds ago, the stamp is 913600 and the gift goes;
    // one second older, 913599, and it is kept. With no stamp file at all it is kept as well.
    for (const Case& c : { Case { 86400, false }, Case { 86401, true }, Case { std::nullopt, true } }) {
        // Removes the stamp of the previous pass; otherwise the last case would read it and not
        // test a missing file.
        std::filesystem::remove(file);
        if (c.sentAgo) {
            // Stamps are keyed by the uid of the sender, here the default 20001 of request 2. The
            // file has to be in place before the gift is answered.
            ASSERT_TRUE(PropertyList::writeFile(file,
                Value::dictionary({ { "20001", Value::integer(1'000'000 - *c.sentAgo) } }), PropertyList::Format::Xml));
        }
        loadInbox(true);
        answer(2, 10012);
        ASSERT_EQ(friends->giftsList().size(), c.kept ? 1u : 0u) << c.sentAgo.value_or(-1);
        if (c.kept) {
            EXPECT_TRUE(friends->giftsList()[0]["canReturnFavor"].asBool());
        }
    }
}

TEST_F(InboxTests, TheTailPostsTheKindOnlyWhileTheSocialPopupShows)
{
    // Hidden comes first because the popup, once shown, is not closed again in this test.
    for (bool shown : { false, true }) {
        if (shown)
            ViewManager::sharedInstance()->showPopup("SocialPopUp", nullptr);
        loadInbox(true);
        // Cleared after the load, so the count below covers the answer's notifications and not
        // those of loading. The reload itself is needed because ignoring request 6 removes it from
        // the list.
        notes.clear();
        answer(6, 10013);
        EXPECT_EQ(count(SocialManager::kUpdateSocialData), shown ? 1 : 0);
    }
}

} // namespace tessaly::test
