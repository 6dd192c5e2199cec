/*
 * Feeds small hand-made replies to the server's record types and checks what each field holds
 * afterwards. Members go through a keyed decoder into a record's constructor, and the test then
 * reads the public fields. The recurring question is how a missing key, a null, a zero and a text
 * that is no figure are told apart, because each record type has its own rule for them. The last
 * test also goes through the shared registry, which builds a record from its class name.
 */
#include "amf/RecordRegistry.h"
#include "server/ServerRecords.h"
#include "server/vo/BootstrapVO.h"
#include "server/vo/ScoreVO.h"
#include "server/vo/ShopVO.h"
#include "server/vo/StoriesVO.h"
#include "server/vo/StoryVO.h"
#include "server/vo/UserEntity.h"
#include "server/vo/UserVO.h"
#include "src/server/models/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaly::test {
namespace {

class ReplyRecordTests : public ModelFixture { };

TEST_F(ReplyRecordTests, TheRepliesRecordsAreRegisteredForTheDecoder)
{
    auto registry = sharedRecordRegistry();
    for (const char* name :
        { "ErrorVO", "UserVO", "ScoreVO", "ShopVO", "BootstrapVO", "StoriesVO", "StoryVO", "UserEntity" })
        EXPECT_TRUE(registry->contains(name)) << name;
    EXPECT_FALSE(registry->contains("UserModel")); // models are never made from a reply
}

TEST_F(ReplyRecordTests, ShopTotalsCountOnlyWhenSentAsFigures)
{
    // One reply holds a case for each reading rule. 5e8 is a floating value but whole and within
    // 32 bits, so it reads as 500000000, while 0.5 is not whole and reads as absent. A true reads
    // as 1.
    ShopVO shop(decoderOf(
        { { "xp", 0 }, { "ingame_cash", 4200 }, { "real_cash", "50" }, { "energy", Value() }, { "flash", true },
            { "unlocked_items", Value() }, { "goggles", "12x" }, { "thermometer", 0.5 }, { "reputation", 5e8 } }));
    EXPECT_EQ(shop.xp, 0);
    EXPECT_EQ(shop.ingame_cash, 4200);
    EXPECT_EQ(shop.real_cash, 50); // a text that is a figure whole
    EXPECT_EQ(shop.goggles, std::nullopt); // no figure: absent, never 12
    EXPECT_EQ(shop.thermometer, std::nullopt); // no figure: absent, never 0
    EXPECT_EQ(shop.reputation, 500000000);
    EXPECT_EQ(shop.energy, std::nullopt);
    // The key max_energy was not sent at all, whereas energy was sent as null. Both end as
    // nullopt, so this record does not tell the two apart.
    EXPECT_EQ(shop.max_energy, std::nullopt);
    EXPECT_EQ(shop.flash, 1);
    EXPECT_TRUE(shop.m_unlockItems.isNull());
}

TEST_F(ReplyRecordTests, TheUserRecordKeepsAbsentApartFromNullAndZero)
{
    // Counters are kept as text here, so the number 12 becomes "12" and the number 0 becomes "0".
    UserVO sent(decoderOf({ { "xp", 0 }, { "energy", 12 }, { "ingame_cash", "0" }, { "real_cash", Value() },
        { "scene_scores", Value() } }));
    EXPECT_TRUE(sent.xpSent);
    EXPECT_EQ(sent.xp, "0");
    EXPECT_EQ(sent.energy, "12");
    EXPECT_EQ(sent.ingame_cash, "0");
    EXPECT_EQ(sent.real_cash, std::nullopt);
    // A null list stays null, while the bare record below has undefined for the same field. Code
    // that reads the scores can therefore tell "sent as nothing" from "not sent".
    EXPECT_TRUE(sent.scene_scores.isNull());
    EXPECT_EQ(sent.first_name, "");

    UserVO bare(decoderOf({}));
    // The field xp reads "0" both here and in the record above, so xpSent is what separates a real
    // zero from a missing one.
    EXPECT_FALSE(bare.xpSent);
    EXPECT_EQ(bare.xp, "0"); // the base record's reading, which must not pass for a sent 0
    EXPECT_TRUE(bare.scene_scores.isUndefined());
    // A text that is a figure is one; a text that is not stays unsent.
    EXPECT_TRUE(UserVO(decoderOf({ { "xp", "350" } })).xpSent);
    EXPECT_EQ(UserVO(decoderOf({ { "xp", "350" } })).xp, "350");
    EXPECT_FALSE(UserVO(decoderOf({ { "xp", "350x" } })).xpSent);
}

TEST_F(ReplyRecordTests, ScoresReadTheirTextsWithTheMinusOneRule)
{
    // An empty text gives -1 and not 0, so it can't be taken for a score of nothing. The scene's
    // id goes the other way: the number 1001 is kept as the text "1001".
    ScoreVO score(decoderOf({ { "score", "950" }, { "totalScore", "" }, { "mid", 1001 } }));
    EXPECT_EQ(score.score, 950);
    EXPECT_EQ(score.totalScore, -1);
    EXPECT_EQ(score.mid, "1001");
}

TEST_F(ReplyRecordTests, BootstrapDefaultsForKeysNotSent)
{
    BootstrapVO bare(decoderOf({}));
    // The default is a text, but a sent value keeps the type it came with, as the number 900 does
    // below. The comparisons are against Value, so "1800" and 1800 are not interchangeable here.
    EXPECT_EQ(bare.m_instantFinishTimePerUnit, Value("1800"));
    EXPECT_EQ(bare.m_energyCanValue, 0);
    EXPECT_TRUE(bare.share_apps.isNull());
    EXPECT_EQ(bare.self_app_rating_url, std::nullopt);
    EXPECT_EQ(bare.userRecord(), nullptr);
    EXPECT_TRUE(bare.levelRecords().empty());

    BootstrapVO sent(decoderOf({ { "instant_finish_time_per_unit", 900 }, { "energy_can_value", 10 },
        { "cross_promotions", Value::array() }, { "self_app_rating_url", "https://rate.example" } }));
    EXPECT_EQ(sent.m_instantFinishTimePerUnit, Value(900));
    EXPECT_EQ(sent.m_energyCanValue, 10);
    // This field is filled from the key cross_promotions, not from one of its own name. An empty
    // array that was sent stays an array and is not turned into the null default.
    EXPECT_EQ(sent.share_apps, Value::array());
    EXPECT_EQ(sent.self_app_rating_url, "https://rate.example");
}

TEST_F(ReplyRecordTests, TheStoriesRecordPicksItsRecordsOut)
{
    // The record is made beforehand and attached to the typed object, so the pointer comparison
    // below shows that the same instance is handed on and not decoded a second time.
    auto chapter = std::make_shared<StoryVO>(decoderOf({ { "stid", 101 } }));
    StoriesVO stories(decoderOf({ { "stories",
        Value::array({ Value::object("StoryVO", Dictionary { { "stid", 101 } }, chapter), Value("stray") }) } }));
    // The text "stray" carries no story record and is passed over, leaving one entry of the two.
    // The check is an ASSERT because the next line indexes the list.
    ASSERT_EQ(stories.storyRecords().size(), 1u);
    EXPECT_EQ(stories.storyRecords()[0], chapter);
    EXPECT_TRUE(stories.m_featuredStoriesArray.isNull());
    EXPECT_TRUE(stories.crystalRecords().empty());
}

TEST_F(ReplyRecordTests, TheUserEntityReadsItsCountsLenientlyWithMinusOneForNothing)
{
    // The order matters: the entity's field list is compared with the five texts followed by these
    // 21 counts, 26 keys in all. A new field needs its key here in the same place.
    const std::vector<const char*> counts = { "xp", "energy", "max_energy", "energy_cans", "flash", "photo",
        "thermometer", "goggles", "ingame_cash", "real_cash", "disposition", "create_date", "last_login_date",
        "last_energy_regen_date", "interactive_tutorials", "reputation", "max_reputation", "come_back_count",
        "daily_bonus_timestamp", "status", "tutorial_stage" };
    const std::vector<const char*> texts = { "uid", "first_name", "last_name", "email", "locale" };
    ASSERT_EQ(UserEntity::fields().size(), 26u);
    std::vector<std::string> keys;
    for (const auto& field : UserEntity::fields())
        keys.emplace_back(field.key);
    std::vector<std::string> expected(texts.begin(), texts.end());
    expected.insert(expected.end(), counts.begin(), counts.end());
    EXPECT_EQ(keys, expected);

    struct Case {
        const char* name;
        Value sent; // absent when undefined
        std::int32_t read;
    };
    const Case cases[] = {
        { "a number", Value(42), 42 },
        { "text", Value("1300000000"), 1300000000 },
        { "zero", Value(0), 0 },
        { "null", Value(), -1 },
        { "empty text", Value(""), -1 },
        { "missing", Value::undefined(), -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dictionary members { { "uid", 10001 }, { "email", "player@example.org" } };
        // Putting an undefined value into the dictionary would not be the same as leaving the key
        // out, so the "missing" case adds none of the counts.
        if (!c.sent.isUndefined()) {
            for (const char* key : counts)
                members.set(key, c.sent);
        }
        UserEntity entity { KeyedDecoder(Value(std::move(members))) };
        EXPECT_EQ(entity.userId, "10001");
        EXPECT_EQ(entity.email, "player@example.org");
        EXPECT_EQ(entity.locale, std::nullopt);
        for (const auto& field : UserEntity::fields()) {
            // The string_view makes this a comparison of characters; two plain const char pointers
            // would be compared by address.
            if (std::find(counts.begin(), counts.end(), std::string_view(field.key)) != counts.end()) {
                EXPECT_EQ(field.value(entity), Value(c.read)) << field.key;
            }
        }
    }
    UserEntity named(decoderOf({ { "create_date", "1299990000" }, { "ingame_cash", 4850 } }));
    EXPECT_EQ(named.createDate, 1299990000);
    EXPECT_EQ(named.ingame_cash, 4850);
    EXPECT_EQ(named.come_back_count, -1);

    // A typed "UserEntity" in a reply becomes the record.
    Value object = Value::object("UserEntity", Dictionary { { "uid", "7" }, { "ingame_cash", "12" } });
    auto made = sharedRecordRegistry()->create("UserEntity", KeyedDecoder(object));
    auto entity = std::dynamic_pointer_cast<UserEntity>(made);
    // The registry returns a base pointer, so the cast checks that the class name led to the right
    // type. A null here must stop the test before the pointer is used.
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->ingame_cash, 12);
}

} // namespace
} // namespace tessaly::test
