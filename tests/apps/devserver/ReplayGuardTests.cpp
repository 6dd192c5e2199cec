#include "ReplayGuard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tessaly::devserver {
namespace {

using Verdict = ReplayGuard::Verdict;

struct Request {
    const char* player;
    const char* nonce;
    std::optional<std::int64_t> time;
    const char* body;
    Verdict verdict;
};

struct GuardCase {
    const char* what;
    std::vector<Request> requests; // in order; each with the verdict it gets
};

void PrintTo(const GuardCase& c, std::ostream* os)
{
    *os << c.what;
}

constexpr std::int64_t kT = 1300000000;

const GuardCase kCases[] = {
    { "ACopyIsRefused", { { "p", "n1", kT, "buy", Verdict::Fresh }, { "p", "n1", kT, "buy", Verdict::Replayed } } },
    // The client signs every call of one second alike; each call's body has its own response number.
    { "OneSecondsCallsDifferInTheirBodies",
        { { "p", "n1", kT, "/1 buy", Verdict::Fresh }, { "p", "n1", kT, "/2 buy", Verdict::Fresh } } },
    { "PlayersAreApart", { { "p", "n1", kT, "buy", Verdict::Fresh }, { "q", "n1", kT, "buy", Verdict::Fresh } } },
    { "UnsignedRequestsAreNotJudged",
        { { "p", "", kT, "buy", Verdict::Unsigned }, { "p", "", kT, "buy", Verdict::Unsigned } } },
    { "ACopyWithinTheWindowIsRefused",
        { { "p", "n1", kT, "buy", Verdict::Fresh },
            { "p", "n2", kT + ReplayGuard::kWindowSeconds, "get", Verdict::Fresh },
            { "p", "n1", kT, "buy", Verdict::Replayed } } },
    // Past the window a request is forgotten: a client on a manual clock that starts again from
    // its first date is not refused.
    { "PastTheWindowItIsForgotten",
        { { "p", "n1", kT, "buy", Verdict::Fresh },
            { "p", "n2", kT + ReplayGuard::kWindowSeconds + 1, "get", Verdict::Fresh },
            { "p", "n1", kT, "buy", Verdict::Fresh } } },
    { "WithoutATimeAtTheNewest",
        { { "p", "n1", std::nullopt, "buy", Verdict::Fresh }, { "p", "n1", std::nullopt, "buy", Verdict::Replayed } } },
};

class ReplayGuardTests : public ::testing::TestWithParam<GuardCase> { };

TEST_P(ReplayGuardTests, JudgesEachRequest)
{
    ReplayGuard guard;
    int index = 0;
    for (const Request& r : GetParam().requests) {
        SCOPED_TRACE(index++);
        EXPECT_EQ(guard.admit(r.player, r.nonce, r.time, r.body), r.verdict);
    }
}

// A launch's first call starts the player's record again: the next process sends the same calls
// under the same seconds, and they are carried out. A copy within the launch is still refused,
// and another player's record stays.
TEST(ReplayGuardLaunch, ANewLaunchStartsThePlayersRecordAgain)
{
    ReplayGuard guard;
    EXPECT_EQ(guard.admit("p", "n1", kT, "/1 meta", true), Verdict::Fresh);
    EXPECT_EQ(guard.admit("p", "n1", kT, "/4 decorations"), Verdict::Fresh);
    EXPECT_EQ(guard.admit("q", "n1", kT, "/4 decorations"), Verdict::Fresh);
    // The next launch, within the same second.
    EXPECT_EQ(guard.admit("p", "n1", kT, "/1 meta", true), Verdict::Fresh);
    EXPECT_EQ(guard.admit("p", "n1", kT, "/4 decorations"), Verdict::Fresh);
    EXPECT_EQ(guard.admit("p", "n1", kT, "/4 decorations"), Verdict::Replayed);
    EXPECT_EQ(guard.admit("q", "n1", kT, "/4 decorations"), Verdict::Replayed);
    // An unsigned first call opens a launch as well.
    EXPECT_EQ(guard.admit("p", "", kT, "/1 meta", true), Verdict::Unsigned);
    EXPECT_EQ(guard.admit("p", "n1", kT, "/4 decorations"), Verdict::Fresh);
}

INSTANTIATE_TEST_SUITE_P(DevServer, ReplayGuardTests, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.what); });

} // namespace
} // namespace tessaly::devserver
