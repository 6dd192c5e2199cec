/*
 * Checks how gift data is loaded, encoded and stamped, with the server calls held so that the test
 * itself plays the server. The catalogue tests start a load through GiftManager, find the waiting
 * call with held() and answer it by success() or fail(). The record test takes a gift through
 * GiftVO and back to a Value. The stamp tests write send replies to the GiftStamps file, then ask
 * with plain numbers who may be given a gift again.
 */
#include "GiftFixture.h"

#include "foundation/PropertyList.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace tessaly::test {
namespace {

class GiftCatalogue : public GiftFixture { };

// Each reply refills only the lists it carries with entries, and the start-up's load ends with
// one report to the start-up whatever the reply held.
TEST_F(GiftCatalogue, AReplyRefillsTheListsItCarriesAndEndsTheStartUpLoad)
{
    const Value three = Value::array({ gift(3, "c"), gift(1, "a"), gift(2, "b") });
    struct Case {
        const char* name;
        Value reply;
        std::vector<int> unlocked, locked;
    };
    // An absent list and an empty array both leave the seeded gift, 7 or 8, in place, while a
    // value that is no array empties its list. The reply's order is kept as it came: 3, 1, 2.
    const Case cases[] = {
        { "locked empty, three unlocked", catalogue(three, Value::array()), { 3, 1, 2 }, { 8 } },
        { "no payload", Value::dictionary({ { "serverTime", 5 } }), { 7 }, { 8 } },
        { "lists that are no arrays", catalogue(Value("x"), Value::integer(4)), {}, {} },
        { "both lists", catalogue(Value::array({ gift(5, "e") }), Value::array({ gift(6, "f", 12) })), { 5 }, { 6 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_social->gifts().reset();
        // Seeded anew for each case, so a list the reply left alone shows as 7 or 8 and not as the
        // result of the case before.
        gifts()->updateUnLockedGiftsData(Value::array({ gift(7, "g") }));
        gifts()->updateLockedGiftsData(Value::array({ gift(8, "h", 12) }));
        loadedPosts = 0;
        // held() finds every call started since the last clear, so the count of one below needs an
        // empty list here.
        HeldAction::started().clear();
        gifts()->getAllGifts(report());
        auto load = held(GetAllGiftsAction::kClassName);
        ASSERT_EQ(load.size(), 1u);
        EXPECT_EQ(load[0]->actionId(), GiftManager::kGetAllGiftsActionId);
        load[0]->success(c.reply);
        EXPECT_EQ(ids(gifts()->unLockedGiftArray()), c.unlocked);
        EXPECT_EQ(ids(gifts()->lockedGiftArray()), c.locked);
        EXPECT_EQ(loadedPosts, 1);
    }
    // Reads what the last case left behind, gift 6 delivered with level 12, so it depends on the
    // order of the cases.
    EXPECT_EQ(gifts()->lockedGiftArray()[0]->gift_unlock_level, 12);
}

// A failed load does not hold the start-up: it ends with an empty catalogue and is asked again
// at the next return to the foreground, which ends quietly.
TEST_F(GiftCatalogue, AFailedLoadEndsTheStartUpAndIsAskedAgainInTheForeground)
{
    gifts()->getAllGifts(report());
    auto first = held(GetAllGiftsAction::kClassName);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FALSE(first[0]->fail(Value::dictionary({ { "errorVO", Value::dictionary() } })));
    EXPECT_EQ(loadedPosts, 1);
    EXPECT_TRUE(gifts()->catalogueMissing());
    EXPECT_TRUE(gifts()->unLockedGiftArray().empty());

    NotificationCenter::defaultCenter().post(IMainViewController::kUserDataUpdatedInEnteringForeground);
    auto again = held(GetAllGiftsAction::kClassName);
    // The answered first call is still listed and the oldest comes first, so index 1 is the new
    // one. It carries no report, and loadedPosts stays at 1.
    ASSERT_EQ(again.size(), 2u);
    again[1]->success(catalogue(Value::array({ gift(1, "a") }), Value::array()));
    EXPECT_EQ(ids(gifts()->unLockedGiftArray()), std::vector<int> { 1 });
    EXPECT_FALSE(gifts()->catalogueMissing());
    EXPECT_EQ(loadedPosts, 1);
    NotificationCenter::defaultCenter().post(IMainViewController::kUserDataUpdatedInEnteringForeground);
    EXPECT_EQ(held(GetAllGiftsAction::kClassName).size(), 2u);
}

// Decoded by key; sent as a typed GiftVO with integers as integers and every text as text, a
// missing one as "(null)".
TEST_F(GiftCatalogue, AGiftIsSentAsATypedRecordWithMissingTextsAsNull)
{
    Value sent = gift(9, "Energy +5", 4);
    auto record = recordFrom<GiftVO>(sent);
    ASSERT_NE(record, nullptr);
    // gift() fills in a hash, so it is taken out here; sender_user_id was never set. Both must
    // then encode as "(null)".
    record->hash.reset();
    const Value encoded = record->encoded();
    EXPECT_EQ(encoded.className(), GiftVO::kClassName);
    EXPECT_EQ(encoded["hash"], Value("(null)"));
    EXPECT_EQ(encoded["sender_user_id"], Value("(null)"));
    EXPECT_EQ(encoded["title"], Value("Energy +5"));
    EXPECT_EQ(encoded["image_url"], Value("gift.png"));
    for (const char* key : { "gift_id", "gift_type", "gift_unlock_level" })
        EXPECT_TRUE(encoded[key].isInteger()) << key;
    EXPECT_EQ(encoded["gift_unlock_level"].asInt(), 4);
    EXPECT_EQ(record->wrapped().recordAs<GiftVO>()->gift_id, 9);

    auto typed = recordFrom<GiftsVO>(catalogue(Value::array({ sent }), Value::array())["payload"]);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->unLocked_gifts.size(), 1u);
}

// Builds the reply to a send. The key has to be spelled "recievers", as GiftStamps::record() finds
// it, and the time goes in as an integer, so a fraction would be cut off.
Value sendReply(std::vector<std::string> receivers, double serverTime)
{
    Value list = Value::array();
    for (const auto& r : receivers)
        list.append(Value(r));
    return Value::dictionary({ { "payload", Value::dictionary({ { "recievers", list } }) },
        { "serverTime", Value::integer(static_cast<long long>(serverTime)) } });
}

// A reply stamps exactly its receivers; the file is a dictionary that other keys keep their
// values in, and one that cannot be read is left as it is.
TEST_F(GiftCatalogue, ASendReplyStampsExactlyItsReceivers)
{
    EXPECT_FALSE(GiftStamps::load());
    ASSERT_TRUE(GiftStamps::record(sendReply({ "10002", "10004" }, 500)));
    // The second reply moves 10002 from 500 to 1000 and adds 10003. It does not name 10004, which
    // keeps 500, so three entries remain.
    ASSERT_TRUE(GiftStamps::record(sendReply({ "10002", "10003" }, 1000)));
    auto stamps = GiftStamps::load();
    ASSERT_TRUE(stamps);
    EXPECT_EQ(stamps->size(), 3u);
    EXPECT_EQ((*stamps)["10002"].asDouble(), 1000);
    EXPECT_EQ((*stamps)["10003"].asDouble(), 1000);
    EXPECT_EQ((*stamps)["10004"].asDouble(), 500);

    EXPECT_FALSE(GiftStamps::record(Value::dictionary({ { "serverTime", 9 } })));
    {
        // The inner scope closes the stream, so the cut-off text is on disk before record() reads
        // the file.
        std::ofstream broken(GiftStamps::path(), std::ios::trunc);
        broken << "<plist><dict><key>";
    }
    EXPECT_FALSE(GiftStamps::record(sendReply({ "10005" }, 2000)));
    std::ifstream kept(GiftStamps::path());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "<plist><dict><key>");
    // An unreadable file loads as an empty dictionary, while an absent one, as at the top of this
    // test, loads as no value.
    EXPECT_EQ(GiftStamps::load().value_or(Value()), Value::dictionary());
}

TEST_F(GiftCatalogue, ANeighbourIsEligibleADayAfterItsStamp)
{
    const std::optional<Value> stamped = Value::dictionary({ { "10002", Value(1000.0) } });
    struct Case {
        const char* name;
        std::optional<Value> stamps;
        const char* uid;
        double now;
        bool eligible;
    };
    // The stamp is 1000 and a day has 86,400 seconds, so 87,399 is one second short and 87,400 is
    // the first eligible moment. User "0" is refused with or without a stamp.
    const Case cases[] = {
        { "a day less a second", stamped, "10002", 87'399, false },
        { "a day", stamped, "10002", 87'400, true },
        { "no entry", stamped, "10003", 87'400, true },
        { "no file", std::nullopt, "10002", 1001, true },
        { "an unreadable file", Value::dictionary(), "10002", 87'400, true },
        { "no user, no file", std::nullopt, "0", 1e9, false },
        { "no user, stamped long ago", Value::dictionary({ { "0", Value(1.0) } }), "0", 1e9, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GiftStamps::isEligible(c.stamps, c.uid, c.now), c.eligible) << c.name;
}

} // namespace
} // namespace tessaly::test
