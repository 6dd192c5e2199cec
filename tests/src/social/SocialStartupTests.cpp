#include "social/SocialStartup.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

Value neighbours(Value list)
{
    return Value::dictionary(
        { { "payload", Value::dictionary({ { "neighbors", Value::dictionary({ { "list", list } }) } }) } });
}

// The wonders count neighbours from this number; a reply without the list counts none.
TEST(SocialStartupTests, TheNeighbourCountIsTheLengthOfTheRepliesNeighbourList)
{
    struct Case {
        const char* name;
        Value reply;
        int count;
    };
    const Case cases[] = {
        { "the player and two neighbours", neighbours(Value::array({ Value("10001"), Value("10002"), Value("10003") })),
            3 },
        { "an empty list", neighbours(Value::array()), 0 },
        { "a list that is no list", neighbours(Value("3")), 0 },
        { "no payload", Value::dictionary({ { "dataVO", Value::dictionary() } }), 0 },
        { "no reply at all", Value(), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SocialStartup::neighbourCountOf(c.reply), c.count);
    }
}

} // namespace
} // namespace tessaly
