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

// Dictionaries made from one key list share it; a change to one of them (a key added, a key
// removed, the whole cleared) takes a list of its own and leaves the others untouched, below and
// above the size where the list carries a hash index.
TEST_P(DictionarySizes, SharedNamesChangeOnlyTheDictionaryChanged)
{
    const std::size_t n = GetParam();
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < n; ++i)
        keys.push_back("key" + std::to_string(i));
    auto names = std::make_shared<const Dictionary::Names>(keys);
    Dictionary a(names), b(names);
    for (std::size_t i = 0; i < n; ++i) {
        a.valueAt(i) = Value(i);
        b.valueAt(i) = Value(i * 10);
    }
    Dictionary c = b;
    EXPECT_EQ(a.names(), b.names());
    a.set("extra", "a's");
    b.remove("key1");
    c.set("key0", "replaced in place");
    EXPECT_EQ(a.size(), n + 1);
    EXPECT_EQ(b.size(), n - 1);
    EXPECT_EQ(c.names(), names.get()) << "replacing a value keeps the shared list";
    EXPECT_EQ(names->size(), n);
    EXPECT_EQ(names->position("extra"), n);
    EXPECT_EQ(a.find("key1")->asInt(), 1);
    EXPECT_EQ(b.find("key1"), nullptr);
    EXPECT_EQ(c.find("key1")->asInt(), 10);
    EXPECT_EQ(b.find("key" + std::to_string(n - 1))->asInt(), static_cast<std::int64_t>((n - 1) * 10));
    EXPECT_EQ(c.find("extra"), nullptr);
    // Iteration hands out each key beside its value, in order.
    std::size_t at = 0;
    for (const auto& [key, value] : c) {
        EXPECT_EQ(key, keys[at]);
        EXPECT_EQ(&value, &c.valueAt(at));
        ++at;
    }
    EXPECT_EQ(at, n);
    // Equal keys and values are equal dictionaries, shared list or not.
    Dictionary rebuilt;
    for (const auto& [key, value] : c)
        rebuilt.set(key, value);
    EXPECT_EQ(rebuilt, c);
    rebuilt.set("key0", "other");
    EXPECT_FALSE(rebuilt == c);
    c.clear();
    EXPECT_EQ(c.size(), 0u);
    EXPECT_EQ(c.begin(), c.end());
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

// A list long enough to be let go of with its blocks asked for ahead still lets go of exactly what
// it alone holds: every other object's record goes, the one held elsewhere stays whole.
TEST(Value, ALongListLetsGoOfWhatItAloneHolds)
{
    struct Counted : Record {
        explicit Counted(int& gone)
            : gone(gone)
        {
        }
        ~Counted() override { ++gone; }
        int& gone;
    };
    int gone = 0;
    Value kept;
    {
        std::vector<Value> items;
        for (int i = 0; i < 5000; ++i) {
            if (i % 2)
                items.push_back(Value::object("ThingVO", Dictionary { { "id", i }, { "name", std::string(20, 'n') } },
                    std::make_shared<Counted>(gone)));
            else
                items.push_back(Value::array({ i, std::string(30, 'a') }));
        }
        const Value list = Value::array(std::move(items));
        kept = list.at(4001);
    }
    EXPECT_EQ(gone, 2499);
    EXPECT_EQ(kept["id"].asInt(), 4001);
    EXPECT_EQ(kept["name"].asString(), std::string(20, 'n'));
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

namespace {

// Every character differs from its neighbours, so a character copied to the wrong place shows.
std::string textOf(std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

} // namespace

TEST_P(ValueTexts, CopyMoveAndAssignKeepTheText)
{
    const std::string text = textOf(GetParam().length);
    const Value original = GetParam().shared ? Value::sharedText(text) : Value(text);
    ASSERT_TRUE(original.isString());
    EXPECT_EQ(original.asString(), text);
    EXPECT_EQ(original.identity(), nullptr); // a string is a plain value
    EXPECT_EQ(original, Value(text));
    // Made from a view, as readers make them, in place or in an arena.
    ValueArena arena;
    for (Value made : { Value(), Value(std::string(40, 'y')) }) {
        made.assignText(text);
        EXPECT_EQ(made.asString(), text);
        made.assignText(text, arena);
        EXPECT_EQ(made.asString(), text);
        EXPECT_EQ(Value(made).asString(), text);
    }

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
    const std::string text = textOf(GetParam().length);
    const Value item = GetParam().shared ? Value::sharedText(text) : Value(text);
    Value holder = Value::array({ item });
    holder = holder.at(0);
    EXPECT_EQ(holder.asString(), text);
    Value moving = Value::array({ item });
    moving = std::move(moving.mutableItems()[0]);
    EXPECT_EQ(moving.asString(), text);
}

INSTANTIATE_TEST_SUITE_P(Value, ValueTexts,
    testing::Values(TextCase { "Empty", 0, false }, TextCase { "EmptyShared", 0, true }, TextCase { "One", 1, false },
        TextCase { "Two", 2, false }, TextCase { "Three", 3, false }, TextCase { "Four", 4, false },
        TextCase { "Seven", 7, false }, TextCase { "Eight", 8, false }, TextCase { "Nine", 9, false },
        TextCase { "InPlaceLongest", 15, false }, TextCase { "InPlaceLongestShared", 15, true },
        TextCase { "Long", 16, false }, TextCase { "LongShared", 16, true }, TextCase { "Longer", 300, false },
        TextCase { "LongerShared", 300, true }),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// Values made in a reader's arena behave as any other: they outlive the arena, are let go of in
// any order, and an array whose length changes moves its items to a list of its own. Enough of
// them to fill several chunks; the sanitizer tree finds a chunk freed early or never.
TEST(Value, ArenaValuesOutliveTheArenaAndChangeLikeAnyOther)
{
    const std::string longText = "a text longer than a value holds in place";
    std::vector<Value> kept;
    std::size_t chunks = 0;
    {
        ValueArena arena;
        for (int i = 0; i < 2000; ++i) {
            Value row = Value::array(3, arena);
            row.itemSlots()[0].assignText(longText + std::to_string(i), arena);
            row.itemSlots()[1].assignText("short", arena);
            row.itemSlots()[2] = Value::sharedText(longText, arena);
            kept.push_back(row);
        }
        kept.push_back(Value::array(0, arena));
        // Too large for a chunk: made on its own.
        kept.push_back(Value::array(100, arena));
        kept.push_back(Value::sharedText(std::string(5000, 'x'), arena));
        chunks = arena.chunks();
    }
    EXPECT_GT(chunks, 2u);
    ASSERT_EQ(kept.size(), 2003u);
    EXPECT_EQ(kept[7].at(0).asString(), longText + "7");
    EXPECT_EQ(kept[7].at(1).asString(), "short");
    EXPECT_EQ(kept[7].at(2).asString(), longText);
    EXPECT_EQ(kept[2000].size(), 0u);
    EXPECT_EQ(kept[2001].size(), 100u);
    EXPECT_EQ(kept[2002].asString(), std::string(5000, 'x'));

    // Let go of every other row first, then read and change the rest.
    for (std::size_t i = 0; i < 2000; i += 2)
        kept[i] = Value();
    Value row = kept[9];
    const Value copy = row.deepCopy();
    row.append(Value(std::string(longText)));
    EXPECT_EQ(kept[9].size(), 4u) << "copies share the array";
    EXPECT_EQ(kept[9].at(0).asString(), longText + "9");
    EXPECT_EQ(kept[9].at(3).asString(), longText);
    EXPECT_EQ(copy.size(), 3u);
    kept[11].mutableItems().clear();
    EXPECT_EQ(kept[11].size(), 0u);
    kept[13].mutableItems().resize(1);
    EXPECT_EQ(kept[13].at(0).asString(), longText + "13");
    Value text = kept[15].at(0);
    kept.clear();
    row = Value();
    EXPECT_EQ(text.asString(), longText + "15");
}
