// The script's wait for clicks from outside it (the window system's pointer): the game's clock
// stands still until the window has taken them, so they land at one moment of the game, and a
// click that never comes ends the wait at the real-time guard, saying how many came.
#include "foundation/RunLoop.h"
#include "support/GameSession.h"
#include "window/WindowDriver.h"
#include "window/WindowHost.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly::test {
namespace {

class ClickWaitSession : public GameSessionFixture {
protected:
    // A click as the window system reports it, through the window host's input.
    void click(Point at)
    {
        for (auto kind : { InputEvent::Kind::MouseDown, InputEvent::Kind::MouseUp }) {
            InputEvent event;
            event.kind = kind;
            event.position = at;
            static_cast<HeadlessDriver&>(session().host().driver()).inject(event);
        }
    }
};

TEST_F(ClickWaitSession, TheClockStandsStillUntilTheClicksAreTaken)
{
    const double before = session().loop().time();
    click({ 500, 400 });
    click({ 500, 400 });
    const Status waited = session().step("click-wait 2");
    ASSERT_TRUE(waited) << waited.error();
    EXPECT_EQ(session().host().clicksTaken(), 2u);
    EXPECT_EQ(session().loop().time(), before);
}

TEST_F(ClickWaitSession, AClickThatNeverComesEndsTheWaitSayingHowManyCame)
{
    session().context().realTimeoutSeconds = 0.2;
    const double before = session().loop().time();
    click({ 500, 400 });
    const Status waited = session().step("click-wait 2");
    ASSERT_FALSE(waited);
    EXPECT_NE(waited.error().find("the window took 1 clicks, not 2"), std::string::npos) << waited.error();
    EXPECT_EQ(session().loop().time(), before);
}

} // namespace
} // namespace tessaly::test
