/*
 * Checks KIVResult on its own, without a facade or run loop. A table runs the factories and
 * compares provider, key, code and entry count; the same results are then nested in a collected
 * answer to show that they can be found by provider bit. The text form is compared in full.
 */
#include "social/network/KIVResult.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

TEST(KIVResultTest, FactoriesAndReads)
{
    struct Case {
        const char* name;
        std::shared_ptr<KIVResult> result;
        int provider;
        std::optional<std::string> key;
        int code;
        std::size_t count;
    };
    // The lists alternate object and key, and a null object ends them: "a", "userID", an empty
    // array, "users" makes two entries, while a null in first place makes none, even with "b" and
    // "users" behind it. A null error message likewise leaves no "error" entry, but the code still
    // makes it an error result.
    const Case cases[] = {
        { "error", KIVResult::errorResultWithProvider(1, "7", 12, "denied"), 1, "7", 12, 1 },
        { "error without message", KIVResult::errorResultWithProvider(2, "8", 3, Value()), 2, "8", 3, 0 },
        { "one entry", KIVResult::resultWithProvider(4, "9", Value("42"), Value("userID")), 4, "9", 0, 1 },
        { "objects and keys", KIVResult::resultWithProvider(8, "10", { "a", "userID", Value::array(), "users" }), 8,
            "10", 0, 2 },
        { "starting with none", KIVResult::resultWithProvider(8, "11", { Value(), "userID", "b", "users" }), 8, "11", 0,
            0 },
        { "defaults", std::make_shared<KIVResult>(), 16, "", 0, 0 },
        { "by initialiser", KIVResult::initWithObjectsAndKeys({ "x", "user" }), 16, "", 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result->associatedProvider, c.provider);
        EXPECT_EQ(c.result->operationKey, c.key);
        EXPECT_EQ(c.result->errorCode, c.code);
        EXPECT_EQ(c.result->isErrorResult(), c.code != 0);
        EXPECT_EQ(c.result->count(), c.count);
    }
    EXPECT_EQ(cases[0].result->objectForKey("error").asString(), "denied");
    EXPECT_EQ(cases[2].result->objectForKey("userID").asString(), "42");
    EXPECT_TRUE(cases[2].result->objectForKey("users").isNull());

    // A collected answer: answers by provider bit.
    KIVResult collected({ KIVResult::toValue(cases[0].result), KIVResult::toValue(cases[2].result) }, { 1, 4 });
    // The keys are bits 1 and 4. The pointers themselves are compared, so nesting must give back
    // the same object, not an equal copy.
    EXPECT_TRUE(collected.hasResultForProvider(1));
    EXPECT_TRUE(collected.hasResultForProvider(4));
    EXPECT_FALSE(collected.hasResultForProvider(2));
    EXPECT_EQ(collected.resultForProvider(4), cases[2].result);
    EXPECT_TRUE(collected.objectForProvider(2).isNull());
    EXPECT_EQ(KIVResult::from(KIVResult::toValue(cases[0].result)), cases[0].result);
}

TEST(KIVResultTest, Description)
{
    // Only a non-zero code adds the error line, and a result without entries closes its braces at
    // once.
    EXPECT_EQ(KIVResult::errorResultWithProvider(1, "7", 12, "denied")->description(),
        "[KIVResult] Associated provider: 1\nError code: 12, Error message: denied\n{\n    error = denied;\n}");
    EXPECT_EQ(KIVResult::resultWithProvider(2, "3", Value("42"), Value("userID"))->description(),
        "[KIVResult] Associated provider: 2\n{\n    userID = 42;\n}");
    EXPECT_EQ(KIVResult().description(), "[KIVResult] Associated provider: 16\n{}");
}

} // namespace
} // namespace tessaly::test
