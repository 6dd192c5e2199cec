// One kind's open sessions: the latest made is current, and as one ends the one made before it is
// current again, also when they end out of order.
#include "foundation/SessionChain.h"

#include <gtest/gtest.h>

#include <memory>

namespace tessaly {
namespace {

struct Session {
    explicit Session(bool joins = true, int held = 0)
        : held(held)
    {
        if (joins)
            chain.join(this);
    }
    int held;
    SessionChain<Session> chain;
};

TEST(SessionChain, TheLatestOpenSessionIsCurrentAndTheOneBeforeItIsCurrentAgainAsItEnds)
{
    EXPECT_EQ(SessionChain<Session>::current(), nullptr);
    auto outer = std::make_unique<Session>();
    EXPECT_EQ(SessionChain<Session>::current(), outer.get());
    {
        Session bare(false);
        EXPECT_EQ(SessionChain<Session>::current(), outer.get()) << "a session that never joined is never current";
    }
    auto middle = std::make_unique<Session>();
    auto inner = std::make_unique<Session>();
    EXPECT_EQ(SessionChain<Session>::current(), inner.get());
    // The middle one ends first: the chain closes over it.
    middle.reset();
    EXPECT_EQ(SessionChain<Session>::current(), inner.get());
    inner.reset();
    EXPECT_EQ(SessionChain<Session>::current(), outer.get());
    outer.reset();
    EXPECT_EQ(SessionChain<Session>::current(), nullptr);
}

TEST(SessionChain, TheInnermostSessionThatHoldsWhatIsAskedForAnswersForIt)
{
    auto holds = [](int what) { return [what](const Session& session) { return session.held == what; }; };
    EXPECT_EQ(SessionChain<Session>::find(holds(1)), nullptr);
    auto outer = std::make_unique<Session>(true, 1);
    auto inner = std::make_unique<Session>(true, 2);
    Session unjoined(false, 1);
    EXPECT_EQ(SessionChain<Session>::find(holds(2)), inner.get());
    EXPECT_EQ(SessionChain<Session>::find(holds(1)), outer.get()) << "past the inner one, never the unjoined one";
    EXPECT_EQ(SessionChain<Session>::find(holds(3)), nullptr);
    inner.reset();
    EXPECT_EQ(SessionChain<Session>::find(holds(2)), nullptr);
}

} // namespace
} // namespace tessaly
