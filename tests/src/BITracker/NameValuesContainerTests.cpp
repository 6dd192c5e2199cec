/*
 * Checks the ordered list of name and value pairs that makes up an event line. Pairs keep their
 * order and may repeat a name; toString escapes names and values and joins them with '&'. Empty
 * values are stored and counted but left out of the text, while an empty name is refused when it
 * is added.
 */
#include "BITracker/NameValuesContainer.h"
#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One rendering: the pairs to add, in order, and the exact text expected. The name becomes the
// suffix of the test's name, so it must be unique and made of letters, digits or underscores.
struct RenderCase {
    const char* name;
    Pairs pairs;
    const char* expected;
};

// Printed in a few words (not as raw bytes), so test names stay the same from run to run.
void PrintTo(const RenderCase& c, std::ostream* out)
{
    *out << c.name;
}

class Rendering : public ::testing::TestWithParam<RenderCase> { };

TEST_P(Rendering, WritesEachPairEscapedOnceInOrder)
{
    NameValuesContainer nvc;
    for (const auto& [name, value] : GetParam().pairs)
        nvc.addPairWithName(name, value);
    EXPECT_EQ(nvc.toString(), GetParam().expected);
}

// Escaping works on bytes and happens once: each of the two characters in "花园" gives three
// escapes, and a '%' passed in becomes %25, so "%20" ends as "%2520". If no pair has a value, the
// text is "NVC is empty" instead of an empty string.
INSTANTIATE_TEST_SUITE_P(NameValuesContainer, Rendering,
    ::testing::Values(RenderCase { "OrderAndRepeatsKept", { { "b", "2" }, { "a", "1" }, { "b", "3" } }, "b=2&a=1&b=3" },
        RenderCase { "EmptyValueDropped", { { "context", "" }, { "action", "load" } }, "action=load" },
        RenderCase { "NothingLeft", { { "gender", "" }, { "birthday_date", "" } }, "NVC is empty" },
        RenderCase { "NoPairs", {}, "NVC is empty" },
        RenderCase { "AmpersandAndEqualsStayInTheValue", { { "item_name", "Rose&x=1" } }, "item_name=Rose%26x%3D1" },
        RenderCase { "SpaceIsPercent20", { { "message", "no route to host" } }, "message=no%20route%20to%20host" },
        RenderCase { "PlusSlashQuestionHash", { { "v", "a+b/c?d#e" } }, "v=a%2Bb%2Fc%3Fd%23e" },
        RenderCase { "Utf8Bytes", { { "garden", "花园" } }, "garden=%E8%8A%B1%E5%9B%AD" },
        RenderCase { "UnreservedStay", { { "v", "Az09-._~" } }, "v=Az09-._~" },
        RenderCase { "CallerEscapesAreTakenLiterally", { { "v", "%20" } }, "v=%2520" },
        RenderCase { "NamesEscapedToo", { { "balance_gold coins", "1" } }, "balance_gold%20coins=1" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NameValuesContainer, PairListEndsAtFirstMissingValueAndDropsATrailingName)
{
    // The list is read two at a time and ends at the first absent value, even if complete pairs
    // follow. Here the very first value is absent, so nothing is stored.
    NameValuesContainer stops { "reason", std::nullopt, "context", "c" };
    EXPECT_EQ(stops.length(), 0u);

    NameValuesContainer partial { "a", "1", "b", std::nullopt, "c", "3" };
    EXPECT_EQ(partial.toString(), "a=1");

    NameValuesContainer trailing { "a", "1", "orphan" };
    EXPECT_EQ(trailing.length(), 1u);
    EXPECT_EQ(trailing.toString(), "a=1");
}

TEST(NameValuesContainer, RefusesAnEmptyNameWithAWarning)
{
    test::ConsoleCapture console;
    NameValuesContainer nvc;
    EXPECT_FALSE(nvc.addPairWithName("", "value"));
    EXPECT_EQ(nvc.length(), 0u);
    EXPECT_TRUE(console.contains(LogLevel::Warning, "WARNING NameValuesContainer.addPairWithName"));
    EXPECT_TRUE(nvc.addPairWithName("name", ""));
    // The pair with the empty value counts towards the length; it is toString that would skip it.
    EXPECT_EQ(nvc.length(), 1u);
}

TEST(NameValuesContainer, AppendsAnotherContainerAndReadsEmptyBeyondTheEnd)
{
    NameValuesContainer common { "app", "tessaly_cn", "user_id", "7" };
    NameValuesContainer event { "tag", "popup" };
    common.addNVC(event);
    ASSERT_EQ(common.length(), 3u);
    EXPECT_EQ(common.getNameAtIndex(2), "tag");
    EXPECT_EQ(common.getValueAtIndex(2), "popup");
    EXPECT_EQ(common.getNameAtIndex(3), "");
    EXPECT_EQ(common.getValueAtIndex(99), "");
    // Adding copies the pairs over, so the source container keeps its own.
    EXPECT_EQ(event.length(), 1u);
}

} // namespace
} // namespace tessaly
