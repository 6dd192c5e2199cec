#include "foundation/Value.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessaly;

namespace {

Dictionary numbered(std::size_t n, bool reserveFirst)
{
    Dictionary d;
    if (reserveFirst)
        d.reserve(n + Dictionary::kIndexFrom);
    for (std::size_t i = 0; i < n; ++i)
        d.set("key" + std::to_string(i), static_cast<std::int64_t>(i));
    return d;
}

// Every key of 0..n-1 is found with its own number.
void expectNumbered(const Dictionary& d, std::size_t n, const char* which)
{
    ASSERT_EQ(d.size(), n) << which;
    for (std::size_t i = 0; i < n; ++i) {
        const Value* v = d.find("key" + std::to_string(i));
        ASSERT_NE(v, nullptr) << which << " key" << i;
        EXPECT_EQ(v->asInt(), static_cast<std::int64_t>(i)) << which;
    }
}

class DictionaryCopies : public testing::TestWithParam<std::tuple<std::size_t, bool>> { };

} // namespace

// A copy (made or assigned, of a dictionary with or without its index, reserved early or not)
// finds every key and changes apart from the original, both ways.
TEST_P(DictionaryCopies, CopiesFindEveryKeyAndChangeApart)
{
    const auto [n, reserveFirst] = GetParam();
    Dictionary original = numbered(n, reserveFirst);
    Dictionary made(original);
    Dictionary assigned = numbered(3, false);
    assigned = original;
    for (Dictionary* copy : { &made, &assigned }) {
        expectNumbered(*copy, n, "copy");
        copy->set("extra", -1);
        ASSERT_TRUE(copy->remove("key0"));
        EXPECT_EQ(copy->find("key0"), nullptr);
        EXPECT_EQ(copy->find("extra")->asInt(), -1);
    }
    expectNumbered(original, n, "original");
    EXPECT_EQ(original.find("extra"), nullptr);
    // The original changes without touching the copies either.
    original.set("key1", "changed");
    EXPECT_EQ(made.find("key1")->asInt(), 1);
    // A moved-from dictionary is empty and usable again.
    Dictionary moved(std::move(original));
    EXPECT_EQ(moved.find("key1")->asString(), "changed");
    original.set("again", 1); // NOLINT(bugprone-use-after-move): moved-from is valid and empty
    EXPECT_EQ(original.size(), 1u);
    EXPECT_EQ(original.find("again")->asInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Value, DictionaryCopies,
    testing::Combine(testing::Values(std::size_t { 2 }, Dictionary::kIndexFrom - 1, Dictionary::kIndexFrom,
                         Dictionary::kIndexFrom * 2 + 1),
        testing::Bool()));
