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

// Small dictionaries search in order, large ones through an index; both must agree on every
// operation, and removing across the boundary must leave every key findable at its value.
class DictionarySizes : public testing::TestWithParam<std::size_t> { };

TEST_P(DictionarySizes, FindSetAndRemoveAgreeAcrossTheIndexBoundary)
{
    const std::size_t n = GetParam();
    Dictionary d;
    for (std::size_t i = 0; i < n; ++i)
        d.set("key" + std::to_string(i), Value(i));
    // Replacing keeps the size and the position.
    d.set("key0", "first");
    ASSERT_EQ(d.size(), n);
    EXPECT_EQ(d.keyAt(0), "key0");
    EXPECT_EQ(d.find("key0")->asString(), "first");
    EXPECT_EQ(d.find("absent"), nullptr);
    // Remove every other key from the front, checking the rest each time.
    for (std::size_t i = 1; i < n; i += 2) {
        // The key as a view of the entry's own text.
        const std::string removed = "key" + std::to_string(i);
        std::string_view own;
        for (const auto& entry : d)
            if (entry.first == removed)
                own = entry.first;
        ASSERT_TRUE(d.remove(own));
        EXPECT_EQ(d.find(removed), nullptr);
        for (std::size_t k = 2; k < n; k += 2)
            ASSERT_NE(d.find("key" + std::to_string(k)), nullptr) << k << " after removing " << removed;
    }
    for (std::size_t k = 2; k < n; k += 2)
        EXPECT_EQ(d.find("key" + std::to_string(k))->asInt(), static_cast<std::int64_t>(k));
    // Appending a known-absent key is found like any other.
    d.appendAbsent("late", 7);
    EXPECT_EQ(d.find("late")->asInt(), 7);
    EXPECT_EQ(d.keyAt(d.size() - 1), "late");
}

INSTANTIATE_TEST_SUITE_P(Value, DictionarySizes,
    testing::Values(std::size_t { 3 }, Dictionary::kIndexFrom - 1, Dictionary::kIndexFrom, Dictionary::kIndexFrom + 1,
        Dictionary::kIndexFrom * 3));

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

// Texts are held in place up to a length and shared beyond it when made shared; every way of
// copying, moving and assigning must give the same text, and a moved-from value reads as null.
struct TextCase {
    const char* name;
    std::size_t length;
    bool shared;
    // Listed by name, not as raw bytes.
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class ValueTexts : public testing::TestWithParam<TextCase> { };

TEST_P(ValueTexts, CopyMoveAndAssignKeepTheText)
{
    const std::string text(GetParam().length, 'x');
    const Value original = GetParam().shared ? Value::sharedText(text) : Value(text);
    ASSERT_TRUE(original.isString());
    EXPECT_EQ(original.asString(), text);
    EXPECT_EQ(original.identity(), nullptr); // a string is a plain value
    EXPECT_EQ(original, Value(text));

    Value copy = original;
    EXPECT_EQ(copy.asString(), text);
    Value moved = std::move(copy);
    EXPECT_EQ(moved.asString(), text);
    EXPECT_TRUE(copy.isNull()); // NOLINT(bugprone-use-after-move): the moved-from state is part of the contract

    // Over every kind of previous content, and onto itself.
    for (Value target : { Value(), Value(3.5), Value("short"), Value(std::string(40, 'y')),
             Value::sharedText(std::string(40, 'z')), Value::array({ 1 }) }) {
        target = original;
        EXPECT_EQ(target.asString(), text);
        const Value& alias = target;
        target = alias;
        EXPECT_EQ(target.asString(), text);
        target = Value(original);
        EXPECT_EQ(target.asString(), text);
    }
    EXPECT_EQ(original.asString(), text);
}

// Assigning a value that lives inside the container the target lets go of.
TEST_P(ValueTexts, AssignFromInsideTheReleasedContainer)
{
    const std::string text(GetParam().length, 'x');
    const Value item = GetParam().shared ? Value::sharedText(text) : Value(text);
    Value holder = Value::array({ item });
    holder = holder.at(0);
    EXPECT_EQ(holder.asString(), text);
    Value moving = Value::array({ item });
    moving = std::move(moving.mutableItems()[0]);
    EXPECT_EQ(moving.asString(), text);
}

INSTANTIATE_TEST_SUITE_P(Value, ValueTexts,
    testing::Values(TextCase { "Empty", 0, false }, TextCase { "EmptyShared", 0, true },
        TextCase { "InPlaceLongest", 15, false }, TextCase { "InPlaceLongestShared", 15, true },
        TextCase { "Long", 16, false }, TextCase { "LongShared", 16, true }, TextCase { "Longer", 300, false },
        TextCase { "LongerShared", 300, true }),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });
