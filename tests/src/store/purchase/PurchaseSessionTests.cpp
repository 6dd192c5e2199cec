// A purchase in the whole client against the local server and its purchase store stand-in.
#include "support/GameSession.h"

#include "BITracker/TrackerWrapper.h"
#include "BITracker/fakes/RecordingTrackerEnvironment.h"
#include "ui/AlertView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class PurchaseSession : public GameSessionFixture {
protected:
    void run(const std::string& script)
    {
        auto outcome = session().runScript(script);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }
    // The studio feed's lines of the game action `action`.
    std::size_t studioActions(const std::string& action)
    {
        auto log = server().requestLog();
        std::size_t count = 0;
        if (log)
            for (const Json& entry : *log)
                if (entry.value("feed", "") == "studio" && entry["query"].value("action", "") == action)
                    ++count;
        return count;
    }
};

// A failed or a cancelled purchase reaches the studio's analytics as "getGoldFailed"; a purchase
// that goes through does not.
TEST_F(PurchaseSession, AFailedOrCancelledPurchaseIsReportedToTheAnalytics)
{
    run("server player cans\nstart\nwait notification system_ready\nclose-start-popups\nadvance 2\n"
        "tap id:topHud.goldButton\nwait state store.panel.rowCount 6 within 5\nadvance 1\n");
    // The analytics wrapper of the game is given the local server's studio feed here: the game
    // itself hands it no environment yet.
    auto environment = std::make_shared<RecordingTrackerEnvironment>();
    environment->biURL = server().url("/bi/track?");
    environment->userId = "10001";
    TrackerWrapper::sharedInstance().setEnvironment(environment);
    TrackerWrapper::sharedInstance().initialize();
    ASSERT_TRUE(TrackerWrapper::sharedInstance().isInitialized());
    struct Case {
        const char* outcome;
        std::size_t reported;
    };
    const Case cases[] = { { "purchased", 0 }, { "failed", 1 }, { "cancelled", 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        run(std::string("store next ") + c.outcome + "\nstore buy 1\nadvance 2\n");
        const bool failed = c.reported > 0;
        EXPECT_EQ(AlertView::visibleAlerts().size(), failed ? 1u : 0u) << "the failure alert";
        while (!AlertView::visibleAlerts().empty())
            AlertView::visibleAlerts().back()->dismissWithClickedButtonIndex(0, false);
        run("advance 31\n"); // the analytics queue's flush
        EXPECT_EQ(studioActions("getGoldFailed"), c.reported);
    }
    TrackerWrapper::sharedInstance().setEnvironment(nullptr);
}

} // namespace
} // namespace tessaly::test
