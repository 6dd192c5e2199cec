#include "foundation/Value.h"

#include <gtest/gtest.h>

using namespace tessaly;

TEST(Value, AbsentIsNotNull)
{
    Value d = Value::dictionary({ { "a", nullptr }, { "b", 0 } });
    ASSERT_NE(d.find("a"), nullptr);
    EXPECT_TRUE(d.find("a")->isNull());
    EXPECT_EQ(d.find("missing"), nullptr);
    EXPECT_TRUE(d["missing"].isNull());
    EXPECT_TRUE(d["b"].isInteger());
}

TEST(Value, DictionaryKeepsOrderAndReplacesInPlace)
{
    Dictionary d { { "z", 1 }, { "a", 2 }, { "m", 3 } };
    d.set("a", 20);
    EXPECT_EQ(d.keys(), (std::vector<std::string> { "z", "a", "m" }));
    EXPECT_EQ(d.find("a")->asInt(), 20);
    EXPECT_TRUE(d.remove("z"));
    EXPECT_EQ(d.keys(), (std::vector<std::string> { "a", "m" }));
    EXPECT_EQ(d.find("m")->asInt(), 3);
    EXPECT_FALSE(d.remove("z"));
}

TEST(Value, ContainersShareUntilDeepCopied)
{
    Value a = Value::array({ 1, 2 });
    Value shared = a;
    Value copy = a.deepCopy();
    a.append(3);
    EXPECT_EQ(shared.size(), 3u);
    EXPECT_EQ(copy.size(), 2u);
    EXPECT_EQ(shared.identity(), a.identity());
    EXPECT_NE(copy.identity(), a.identity());
    // Equal content, distinct containers.
    EXPECT_EQ(Value::array({ 1, 2 }), copy);
}

TEST(Value, IntegerAndDoubleStayApart)
{
    EXPECT_FALSE(Value(3) == Value(3.0));
    EXPECT_EQ(Value(3.9).asInt(), 3);
    EXPECT_EQ(Value(-3.9).asInt(), -3);
    EXPECT_EQ(Value(1e300).asInt(), INT64_MAX);
    EXPECT_EQ(Value(3).asDouble(), 3.0);
    EXPECT_EQ(Value("12").asInt(), 0); // text is not a number here; StringUtils converts
}

TEST(Value, TypedObjectCarriesRecordAndMembers)
{
    struct Thing : Record {
        int n = 7;
    };
    auto rec = std::make_shared<Thing>();
    Value v = Value::object("ThingVO", Dictionary { { "id", 5 } }, rec);
    EXPECT_TRUE(v.isKeyed());
    EXPECT_EQ(v.className(), "ThingVO");
    EXPECT_EQ(v["id"].asInt(), 5);
    ASSERT_TRUE(v.recordAs<Thing>());
    EXPECT_EQ(v.recordAs<Thing>()->n, 7);
    EXPECT_EQ(v.describe(), R"({"$class":"ThingVO","id":5})");
}
