/*
 * Checks how server replies become records, on two levels. A typed suite walks each listed
 * record's own field table, sends one key at a time in five ways, and compares what the record
 * holds with expected(), a second statement of the read rules. Plain tests then cover what a
 * single key can't show: values derived from several keys, copying, ordering, encoding back to the
 * server and registration by class name.
 */
#include "amf/KeyedDecoder.h"
#include "amf/KeyedEncoder.h"
#include "amf/RecordRegistry.h"
#include "server/modelInterface/ModelRegistration.h"
#include "server/vo/BaseUserVO.h"
#include "server/vo/CrystalStoryVO.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/FeaturedStoryVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/IncentiveVO.h"
#include "server/vo/LevelDefinitionVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "server/vo/SceneVO.h"
#include "server/vo/SecondaryNetworkMappingVO.h"
#include "server/vo/SimpleUserVO.h"
#include "server/vo/StoryVO.h"
#include "server/vo/UpgradeRequirementVO.h"
#include "server/vo/UpgradeResultVO.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "server/vo/UserUnlockedItemsVO.h"
#include "src/server/models/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace tessaly::test {
namespace {

// What the server may send under a key.
enum Sent { Number, Text, EmptyText, Null, Missing };
constexpr Sent kSent[] = { Number, Text, EmptyText, Null, Missing };
// Indexed by Sent, as are the rows in expected(): a new enumerator needs an entry at the same
// position in both, and one in kSent to be tried at all.
constexpr const char* kSentNames[] = { "number 7", "text 12", "empty text", "null", "missing" };

// No value means the key is left out of the reply, while Value() is a null stored under it.
// Several read kinds treat the two differently, so they must stay apart.
std::optional<Value> sentValue(Sent sent)
{
    switch (sent) {
    case Number: return Value(7);
    case Text: return Value("12");
    case EmptyText: return Value("");
    case Null: return Value();
    case Missing: return std::nullopt;
    }
    return std::nullopt;
}

// The rules of the reply format, written out independently of the decoder: what each read
// kind makes of each thing the server may send.
Value expected(ReadKind kind, Sent sent, std::int32_t fallback)
{
    const Value nil;
    auto row = [&](Value number, Value text, Value empty, Value null, Value missing) {
        const Value* all[] = { &number, &text, &empty, &null, &missing };
        return *all[sent];
    };
    switch (kind) {
    case ReadKind::Text: return row("7", "12", "", nil, nil);
    case ReadKind::Object: return row(7, "12", "", nil, nil);
    case ReadKind::Integer: return row(7, 12, 0, 0, 0);
    case ReadKind::IntegerText: return row("7", "12", "0", "0", "0");
    case ReadKind::ObjectInteger: return row(7, 12, 0, 0, 0);
    // Only the number counts here: text "12" reads false, though IntegerLowByte below converts the
    // same text and reads true.
    case ReadKind::Bool: return row(true, false, false, false, false);
    // Missing reads true, but an explicit null reads false.
    case ReadKind::BoolOrYes: return row(true, false, false, false, true);
    // The fallback stands in for a missing key only. With a fallback of 72, leaving the key out
    // gives 72, while null or empty text gives 0.
    case ReadKind::IntegerOrDefault: return row(7, 12, 0, 0, fallback);
    case ReadKind::IntegerLowByte: return row(true, true, false, false, false);
    case ReadKind::IntegerSeconds: return row(7.0, 12.0, 0.0, 0.0, 0.0);
    case ReadKind::ConvertedInteger: return row(7, 12, -1, -1, -1);
    // Unlike ConvertedInteger, -1 marks only a missing key; empty text and null give 0.
    case ReadKind::UnlockInteger: return row(7, 12, 0, 0, -1);
    case ReadKind::MissionReputation: return row(7, 12, 0, 0, 0);
    case ReadKind::ArchivePath: return row("7", "12", "", nil, nil);
    // The sent name serves as both folder and file name. Nil holds here because the record carries
    // no other key; with a kind of 4, an empty path gives an empty address instead, as tested
    // further down.
    case ReadKind::ArtAddress: return row("img/buildings/7/7.bld", "img/buildings/12/12.bld", nil, nil, nil);
    case ReadKind::SentInteger: return row(7, 12, nil, nil, nil);
    }
    return nil;
}

template <class R> class RecordDecodeTable : public ModelFixture {
};

using Records = ::testing::Types<DecorationVO, MuseumDecorationVO, LevelDefinitionVO, UserUnlockedItemsVO, StoryVO,
    MissionVO, SceneVO, CrystalStoryVO, FeaturedStoryVO, BaseUserVO, SimpleUserVO, SecondaryNetworkMappingVO,
    IncentiveVO, GameRulesVO, UpgradeRequirementVO, UpgradeResultVO, UserNonPlaceableVO>;
TYPED_TEST_SUITE(RecordDecodeTable, Records);

// Every field of the record's table, alone in a record, for each thing the server may send.
TYPED_TEST(RecordDecodeTable, EachFieldReadsAsItsKindSays)
{
    const auto& table = TypeParam::fields();
    // An empty table would skip both loops and pass without checking anything.
    ASSERT_FALSE(table.empty());
    for (const auto& field : table) {
        for (Sent sent : kSent) {
            SCOPED_TRACE(std::string(field.key) + " (" + readKindName(field.kind) + ") sent as " + kSentNames[sent]);
            Value object = Value::dictionary();
            if (auto value = sentValue(sent))
                object.set(field.key, *value);
            // Braces are needed: with parentheses this line would declare a function taking a
            // KeyedDecoder.
            TypeParam record { KeyedDecoder(object) };
            EXPECT_EQ(field.value(record), expected(field.kind, sent, field.fallback));
        }
    }
}

class RecordRuleTests : public ModelFixture { };

TEST_F(RecordRuleTests, SceneArchiveAddressReadsSwfAsZip)
{
    // Each ".swf" in the path is replaced, in folder names too, while "swf" without its dot stays
    // as it is.
    const std::pair<const char*, const char*> cases[] = {
        { "scenes/hall.swf", "scenes/hall.zip" },
        { "a.swf/b.swf", "a.zip/b.zip" },
        { "scenes/hall.zip", "scenes/hall.zip" },
        { "swf", "swf" },
    };
    for (const auto& [sent, read] : cases)
        EXPECT_EQ(SceneVO(decoderOf({ { "background_path", sent } })).background_path, read) << sent;
    EXPECT_EQ(SceneVO(decoderOf({})).background_path, std::nullopt);
}

TEST_F(RecordRuleTests, ArtAddressComesFromTheResourcePathOrTheExpansionKind)
{
    EXPECT_EQ(DecorationVO(decoderOf({ { "resource_path", "castle" }, { "kind", "1" } })).m_asset_url,
        "img/buildings/castle/castle.bld");
    // Without a path the kind decides: 4, as text or number, gives an empty address, while 1 gives
    // none at all.
    EXPECT_EQ(DecorationVO(decoderOf({ { "resource_path", "" }, { "kind", "4" } })).m_asset_url, "");
    EXPECT_EQ(DecorationVO(decoderOf({ { "kind", 4 } })).m_asset_url, "");
    EXPECT_EQ(DecorationVO(decoderOf({ { "resource_path", "" }, { "kind", "1" } })).m_asset_url, std::nullopt);
}

TEST_F(RecordRuleTests, DefinitionFootprintKeyAndCopy)
{
    DecorationVO bare;
    EXPECT_EQ(bare.m_width, 1);
    EXPECT_EQ(bare.m_height, 1);
    DecorationVO decoded(decoderOf({ { "did", 301 }, { "is_crystal_building", true } }));
    EXPECT_EQ(decoded.m_width, 0); // the absent key replaces the default
    EXPECT_EQ(decoded.m_height, 0);
    EXPECT_EQ(decoded.m_key, "301");
    EXPECT_EQ(decoded.neighbor_req, "0");

    DecorationVO sized(decoderOf({ { "width", "2" }, { "length", "3" } }));
    EXPECT_EQ(sized.length, "3");
    // Argument 1 swaps the sides and 2 gives them back unswapped. With width 2 and length 3,
    // getWidth(1) is the length, 3, and getHeight(1) the width, 2; getWidth(2) is 2 again.
    EXPECT_EQ(sized.getWidth(1), 3);
    EXPECT_EQ(sized.getHeight(1), 2);
    EXPECT_EQ(sized.getWidth(2), 2);

    // These values differ from what a fresh copy holds, so the checks below show what is not
    // carried over: height 80 becomes 30, id 9 becomes -1, and the crystal flag, sent as true,
    // becomes false.
    decoded.m_buildingHeight = 80;
    decoded.m_id = 9;
    decoded.wonder_stages = Value::array({ 1, 2 });
    auto copy = DecorationVO::initWithDecorationVO(decoded);
    EXPECT_FALSE(copy->m_isCrystalBuilding);
    EXPECT_EQ(copy->m_buildingHeight, 30);
    EXPECT_EQ(copy->m_id, -1);
    EXPECT_EQ(copy->did, "301");
    EXPECT_EQ(copy->wonder_stages.identity(), decoded.wonder_stages.identity()); // shared
}

TEST_F(RecordRuleTests, DisplayOrderKeepsItsKindAndSortsNumbersAsNumbers)
{
    EXPECT_EQ(DecorationVO(decoderOf({ { "display_order", 10 } })).display_order, Value(10));
    EXPECT_EQ(DecorationVO(decoderOf({ { "display_order", "10" } })).display_order, Value("10"));
    EXPECT_TRUE(DecorationVO(decoderOf({})).display_order.isNullish());

    const Value nil;
    struct Case {
        Value a, b;
        int order;
    };
    // Null sorts first, then numbers, then other texts. A text that is a number, even with spaces
    // or leading zeros, counts as that number, so "9" comes before "10". Texts that aren't numbers
    // compare by character, so "10a" comes before "9a" because '1' is less than '9'. Empty text is
    // not a number and therefore comes after 1.
    const Case cases[] = {
        { 9, 10, -1 },
        { "9", "10", -1 },
        { "10", 9, 1 },
        { 9.5, "10", -1 },
        { " 7 ", 7, 0 },
        { "-3", 2, -1 },
        { "007", 7, 0 },
        { "12abc", 3, 1 }, // not a number: texts come after numbers
        { "b", "a", 1 },
        { "10a", "9a", -1 }, // two texts compare as texts
        { nil, 0, -1 },
        { nil, "a", -1 },
        { nil, nil, 0 },
        { "", 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.describe() + " vs " + c.b.describe());
        EXPECT_EQ(DecorationVO::compareDisplayOrder(c.a, c.b), c.order);
        // Swapping the arguments must flip the sign; std::stable_sort has undefined behaviour with
        // a comparison that contradicts itself.
        EXPECT_EQ(DecorationVO::compareDisplayOrder(c.b, c.a), -c.order);
    }

    // A drawer of mixed keys sorts into one total order.
    std::vector<DecorationVO> drawer;
    for (Value key : { Value("10"), Value(2), Value("tail"), Value(), Value("9"), Value(1) }) {
        DecorationVO d;
        d.display_order = key;
        drawer.push_back(d);
    }
    std::stable_sort(drawer.begin(), drawer.end(), DecorationVO::displaysBefore);
    std::vector<std::string> sorted;
    for (const auto& d : drawer)
        sorted.push_back(d.display_order.describe());
    EXPECT_EQ(sorted,
        (std::vector<std::string> { Value().describe(), Value(1).describe(), Value(2).describe(), Value("9").describe(),
            Value("10").describe(), Value("tail").describe() }));
}

TEST_F(RecordRuleTests, InstanceDecodesAndEncodesInTheServerOrderKeepingValueKinds)
{
    Value helps = Value::array({ "u1" });
    MuseumDecorationVO instance(decoderOf({ { "mdid", 7 }, { "loc_x", "3" }, { "loc_y", 5 }, { "in_use", 1 },
        { "did", 42 }, { "uid", "u9" }, { "wonder_helps", helps }, { "upgrade_stage", "2" } }));
    Value encoded = KeyedEncoder::encode(instance);
    EXPECT_EQ(encoded.className(), "MuseumDecorationVO");
    // The writing order is its own: did goes before created_time, though the field table decodes
    // it after. The thirteen keys leave out upgrade_stage, which is decoded but not sent back.
    EXPECT_EQ(encoded.entries().keys(),
        (std::vector<std::string> { "mdid", "did", "created_time", "loc_x", "loc_y", "in_use", "b_rotation",
            "cur_stage", "time_to_upgrade", "source_id", "source_kind", "wonder_helps", "uid" }));
    // These integers go back as decimal text whichever way they came: loc_x was sent as "3" and
    // loc_y as 5. Those not sent go back as "0". Only time_to_upgrade is written as a number.
    EXPECT_EQ(encoded["mdid"], Value("7"));
    EXPECT_EQ(encoded["loc_x"], Value("3"));
    EXPECT_EQ(encoded["loc_y"], Value("5"));
    EXPECT_EQ(encoded["in_use"], Value("1"));
    EXPECT_EQ(encoded["b_rotation"], Value("0"));
    EXPECT_EQ(encoded["cur_stage"], Value("0"));
    EXPECT_EQ(encoded["created_time"], Value("0"));
    EXPECT_EQ(encoded["time_to_upgrade"], Value(0));
    EXPECT_EQ(encoded["did"], Value(42)); // sent as a number, sent back as one
    EXPECT_EQ(encoded["uid"], Value("u9"));
    EXPECT_EQ(encoded["wonder_helps"], helps);
    EXPECT_TRUE(encoded["source_id"].isNull());
    EXPECT_FALSE(encoded.contains("upgrade_stage"));
    EXPECT_EQ(instance.didText(), "42");
}

TEST_F(RecordRuleTests, MissionReputationSentAsNumberReadsItsValue)
{
    EXPECT_EQ(MissionVO(decoderOf({ { "reputation", 250 } })).reputation, 250);
    EXPECT_EQ(MissionVO(decoderOf({ { "reputation", "250" } })).reputation, 250);
    // No figure: a fraction is refused, not cut to 250.
    EXPECT_EQ(MissionVO(decoderOf({ { "reputation", 250.9 } })).reputation, 0);
}

TEST_F(RecordRuleTests, ChapterMissionsSortByTheIntegerSortOrderKeepingReplyOrderForEquals)
{
    // Gives the object both its raw members and a record decoded from them, since the loop below
    // reads the names through recordAs.
    auto mission = [](const char* name, Value sortOrder) {
        Dictionary members { { "name", name }, { "sort_order", sortOrder } };
        return Value::object(
            "MissionVO", members, std::make_shared<MissionVO>(KeyedDecoder(Value::object("MissionVO", members))));
    };
    StoryVO story;
    // Compared as texts, "10" would come before "9"; as integers it follows them. The two nines
    // keep their reply order, and the plain text, which has no sort order, goes last.
    story.missions = Value::array({ mission("ten", "10"), Value("not a mission"), mission("nine-a", "9"),
        mission("one", 1), mission("nine-b", "9") });
    story.sortMissionsBySortOrder();
    std::vector<std::string> order;
    for (const auto& item : story.missions.items()) {
        auto record = item.recordAs<MissionVO>();
        order.push_back(record ? *record->name : item.asString());
    }
    EXPECT_EQ(order, (std::vector<std::string> { "one", "nine-a", "nine-b", "ten", "not a mission" }));
    // Four of the five items: the plain text stays in the array but has no record to return.
    EXPECT_EQ(story.missionRecords().size(), 4u);
}

TEST_F(RecordRuleTests, OffersCompareByPriority)
{
    CrystalStoryVO low(decoderOf({ { "priority", 1 } }));
    CrystalStoryVO high(decoderOf({ { "priority", 5 } }));
    EXPECT_EQ(low.compare(high), -1);
    EXPECT_EQ(high.compare(low), 1);
    EXPECT_EQ(low.compare(low), 0);
    FeaturedStoryVO a(decoderOf({ { "priority", "3" } }));
    FeaturedStoryVO b(decoderOf({ { "priority", "3" } }));
    EXPECT_EQ(a.compare(b), 0);
}

TEST_F(RecordRuleTests, EveryRecordIsRegisteredUnderItsClassName)
{
    RecordRegistry registry;
    registerModelRecords(registry);
    const char* names[]
        = { "DecorationVO", "MuseumDecorationVO", "LevelDefinitionVO", "UserUnlockedItemsVO", "StoryVO", "MissionVO",
              "SceneVO", "CrystalStoryVO", "FeaturedStoryVO", "BaseUserVO", "SimpleUserVO", "SecondaryNetworkMappingVO",
              "IncentiveVO", "GameRulesVO", "UpgradeRequirementVO", "UpgradeResultVO", "UserNonPlaceableVO" };
    // The size check catches an extra record and the loop a missing one; together they pin the
    // exact set.
    EXPECT_EQ(registry.names().size(), std::size(names));
    for (const char* name : names)
        EXPECT_TRUE(registry.contains(name)) << name;
    auto made = registry.create("SimpleUserVO", decoderOf({ { "uid", "u1" }, { "energy", 12 } }));
    auto user = std::dynamic_pointer_cast<SimpleUserVO>(made);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->userId, "u1");
    EXPECT_EQ(user->energy, "12");
    EXPECT_EQ(user->xp, "0"); // a missing experience reads "0", not nil
}

} // namespace
} // namespace tessaly::test
