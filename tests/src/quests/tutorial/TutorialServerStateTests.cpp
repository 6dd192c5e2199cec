// The local server's tutorial stage: two digits are stored and come back with the bootstrap and
// the user record; anything else is an error record that changes nothing.

#include "PlayerState.h"
#include "foundation/StringUtils.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using devserver::PlayerState;

TEST(TutorialServerState, TheStageIsTwoDigitsOrAnErrorRecord)
{
    PlayerState state;
    ASSERT_TRUE(
        state.seed(Value::dictionary({ { "user", Value::dictionary({ { "uid", "u1" }, { "tutorial_stage", "10" } }) },
            { "decoration_definitions", Value::array() }, { "museum_decorations", Value::array() },
            { "user_inventory", Value::array() },
            { "game_rules", Value::dictionary({ { "max_tutorial_stage", 10 } }) } })));
    struct Case {
        Value arguments;
        bool stored;
    };
    const Case cases[] = {
        { Value::array({ Value("u1"), Value("14") }), true },
        { Value::array({ Value("u1"), Value("7") }), false },
        { Value::array({ Value("u1"), Value("123") }), false },
        { Value::array({ Value("u1"), Value("1a") }), false },
        { Value::array({ Value("u1"), Value::integer(15) }), false },
        { Value::array({ Value("15") }), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.describe());
        const Value reply = state.updateTutorialStage(c.arguments);
        const bool refused = reply.find("errorVO") && !reply["errorVO"].isNullish();
        EXPECT_EQ(refused, !c.stored);
        EXPECT_EQ(stringValueOf(state.user()["tutorial_stage"]), "14");
    }
    // The tutorial's player plays under its own last stage.
    state.overrideRules(Value::dictionary({ { "max_tutorial_stage", 17 } }));
    const Value record = state.bootstrapRecord(
        Value::dictionary({ { "game_rules", Value::dictionary({ { "max_tutorial_stage", 10 }, { "xp", 1 } }) } }));
    EXPECT_EQ(longLongValueOf(record["game_rules"]["max_tutorial_stage"]), 17);
    EXPECT_EQ(longLongValueOf(record["game_rules"]["xp"]), 1);
    EXPECT_EQ(stringValueOf(record["user"]["tutorial_stage"]), "14");
}

} // namespace
} // namespace tessaly::test
