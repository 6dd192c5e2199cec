/*
 * Checks how decoding turns typed AMF objects into C++ records. The fixture fills a registry with
 * two record types, and its decode helper hands that registry and a parser type to the AMF3
 * decoder. The tests then look at the resulting values from two sides: the record attached to
 * them, and the class name and members that generic readers use. AMF0 data, whole remoting packets
 * and a factory that returns no record are covered as well. The constructor counter is shared by
 * the whole process, so it has to be reset before it is compared.
 */
#include "AmfBytes.h"
#include "amf/Amf0Decoder.h"
#include "amf/Amf3Decoder.h"
#include "amf/AmfOptions.h"
#include "amf/KeyedDecoder.h"
#include "amf/RecordRegistry.h"
#include "amf/RemotingPacket.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;

namespace {

struct TestShop : Record {
    // Reads both members by key while the object is being decoded. The AMF0 test below sends no
    // "item" at all, so a missing key must not make construction fail.
    explicit TestShop(const KeyedDecoder& coder)
        : cash(coder.decodeInt("cash"))
        , item(coder.decodeObject("item"))
    {
        ++constructed;
    }
    std::int32_t cash;
    Value item;
    // Counts constructions rather than live objects. That is how the tests tell a shared record
    // from one built twice.
    static inline int constructed = 0;
};

struct TestItem : Record {
    explicit TestItem(const KeyedDecoder& coder)
        : name(coder.decodeString("name").value_or("?"))
    {
    }
    std::string name;
};

class RecordRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registry.add<TestShop>("TestShop");
        registry.add<TestItem>("TestItem");
        TestShop::constructed = 0;
    }

    // The options keep only a pointer to the fixture's registry, which outlives the call. Only the
    // parser type varies between callers, so a difference in the result comes from it alone.
    Result<Value> decode(std::int32_t parserType, const Bytes& bytes) const
    {
        AmfDecodeOptions options;
        options.parserType = parserType;
        options.registry = &registry;
        return Amf3Decoder::decode(bytes, options);
    }

    RecordRegistry registry;
    // A reply: a TestShop whose item is a TestItem, beside an unregistered typed object.
    const Bytes reply = hex("09 05 01"
                            " 0a 23 11 'TestShop' 09 'cash' 09 'item' 04 0a 0a 13 11 'TestItem' 09 'name' 06 07 'axe'"
                            " 0a 13 0f 'Unknown' 08 06 0a");
};

TEST_F(RecordRegistryTest, RegisteredClassesBecomeRecordsOnce)
{
    // Values other than the named constants, here 0 and 12345, must give records too.
    for (std::int32_t parserType : { kParserTypeRecords, 0, 12345 }) {
        SCOPED_TRACE(parserType);
        // SetUp runs once per test, not once per pass, so without this reset the second pass would
        // count 2.
        TestShop::constructed = 0;
        auto decoded = decode(parserType, reply);
        ASSERT_TRUE(decoded) << decoded.error();
        const Value& shopValue = decoded->at(0);
        auto shop = shopValue.recordAs<TestShop>();
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->cash, 10);
        EXPECT_EQ(TestShop::constructed, 1);
        // The nested record was made first, so the outer initialiser already sees it.
        auto item = shop->item.recordAs<TestItem>();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->name, "axe");
        // Generic readers still see the class name and the members.
        EXPECT_EQ(shopValue.className(), "TestShop");
        EXPECT_EQ(shopValue["cash"], Value(10));
        // An unregistered class stays a generic typed object.
        EXPECT_EQ(decoded->at(1).className(), "Unknown");
        EXPECT_EQ(decoded->at(1).record(), nullptr);
        EXPECT_EQ(decoded->at(1)["name"], Value("axe"));
    }
}

TEST_F(RecordRegistryTest, GenericParserTypeMakesNoRecords)
{
    auto decoded = decode(kParserTypeGeneric, reply);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->at(0).record(), nullptr);
    // The nested object has to be checked on its own, since it is decoded separately from the shop
    // around it.
    EXPECT_EQ(decoded->at(0)["item"].record(), nullptr);
    EXPECT_EQ(TestShop::constructed, 0);
}

// Later objects name their class through a traits reference; each still becomes a record of it,
// and a registry of another decode does not leak in.
TEST_F(RecordRegistryTest, ObjectsOfReferencedTraitsBecomeRecordsToo)
{
    // The header 0a 01 is an inline object whose traits are reference 0, the TestItem traits sent
    // with the first object. The final 06 04 is string reference 2: the table holds TestItem,
    // name, axe and saw, so the third name is "axe" again.
    const Bytes items = hex("09 07 01 0a 13 11 'TestItem' 09 'name' 06 07 'axe' 0a 01 06 07 'saw' 0a 01 06 04");
    auto decoded = decode(kParserTypeRecords, items);
    ASSERT_TRUE(decoded) << decoded.error();
    std::vector<std::string> names;
    for (const Value& item : decoded->items()) {
        auto record = item.recordAs<TestItem>();
        ASSERT_NE(record, nullptr);
        names.push_back(record->name);
    }
    EXPECT_EQ(names, (std::vector<std::string> { "axe", "saw", "axe" }));
    auto generic = decode(kParserTypeGeneric, items);
    ASSERT_TRUE(generic);
    for (const Value& item : generic->items())
        EXPECT_EQ(item.record(), nullptr);
}

TEST_F(RecordRegistryTest, ReferencedRecordIsBuiltOnce)
{
    // The same shop twice: the second is an object reference and shares the first record.
    auto decoded = decode(kParserTypeRecords, hex("09 05 01 0a 23 11 'TestShop' 09 'cash' 09 'item' 04 01 01 0a 02"));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(TestShop::constructed, 1);
    // Compares pointers, so an equal but separate record would fail here.
    EXPECT_EQ(decoded->at(0).record(), decoded->at(1).record());
}

TEST_F(RecordRegistryTest, OnlyRegisteredNamesCreateAnything)
{
    EXPECT_TRUE(registry.contains("TestShop"));
    EXPECT_FALSE(registry.contains("ActionManager"));
    EXPECT_EQ(registry.create("ActionManager", KeyedDecoder(Value::dictionary())), nullptr);
    // The names come back in alphabetical order, although SetUp adds TestShop first.
    EXPECT_EQ(registry.names(), (std::vector<std::string> { "TestItem", "TestShop" }));
    // Names are exact: no case folding, no prefixes.
    auto decoded = decode(kParserTypeRecords, hex("0a 03 11 'testshop'"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->record(), nullptr);
}

TEST_F(RecordRegistryTest, Amf0TypedObjectsAndPacketsToo)
{
    AmfDecodeOptions options;
    options.registry = &registry;
    options.parserType = kParserTypeRecords;
    auto amf0
        = Amf0Decoder::decode(hex("10 00 08 'TestShop' 00 04 'cash' 00 40 14 00 00 00 00 00 00 00 00 09"), options);
    ASSERT_TRUE(amf0) << amf0.error();
    ASSERT_NE(amf0->recordAs<TestShop>(), nullptr);
    EXPECT_EQ(amf0->recordAs<TestShop>()->cash, 5);

    // The body length ff ff ff ff means unknown, so the reply can be appended without computing
    // its size. The 11 before it switches from AMF0 to AMF3.
    const Bytes packet = hex("00 03 00 00 00 01 00 0b '/1/onResult' 00 00 ff ff ff ff 11") + reply;
    auto records = RemotingPacket::decodeReply(packet, kParserTypeRecords, registry);
    ASSERT_TRUE(records) << records.error();
    EXPECT_NE(records->bodies[0].value.at(0).recordAs<TestShop>(), nullptr);
    auto generic = RemotingPacket::decodeReply(packet, kParserTypeGeneric, registry);
    ASSERT_TRUE(generic);
    EXPECT_EQ(generic->bodies[0].value.at(0).record(), nullptr);
}

TEST_F(RecordRegistryTest, FactoryMayDecline)
{
    RecordRegistry picky;
    // The explicit return type turns the shared_ptr to TestShop into the shared_ptr to Record that
    // the registry is given. A null result means no record.
    picky.add("TestShop", [](const KeyedDecoder& coder) -> std::shared_ptr<Record> {
        return coder.containsValueForKey("cash") ? std::make_shared<TestShop>(coder) : nullptr;
    });
    AmfDecodeOptions options;
    options.registry = &picky;
    options.parserType = kParserTypeRecords;
    // This object has no members, so the factory finds no "cash" and returns null. Decoding still
    // succeeds and leaves a plain typed object.
    auto decoded = Amf3Decoder::decode(hex("0a 03 11 'TestShop'"), options);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->record(), nullptr);
}

} // namespace
