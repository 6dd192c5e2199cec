// The coordinator's six start-up loads: each runs its action once under its id and moves the
// start-up on once; a failed one is claimed with one loading-failed popup and moves nothing; the
// A/B values decide the after-play ad wrapper; the garden views join the layers at the end.

#include "SceneStartFixture.h"
#include "store/ABTestVO.h"

#include <functional>

namespace tessaly::test {
namespace {

// Adds nothing to the fixture; it gives these tests their own suite name.
class SceneStartLoadsTests : public SceneStartFixture { };

// One row per load: a label for failure traces, the call that starts it, and the action name and
// id it is expected to run under.
struct Load {
    const char* name;
    std::function<void(HOGManager&, StartupDone)> start;
    const char* action;
    int id;
};

// The ids are written out as numbers, so a load that starts under a different id fails the first
// test below.
const std::vector<Load>& loads()
{
    static const std::vector<Load> table = {
        { "bootstrap", [](HOGManager& m, StartupDone done) { m.loadBootstrapData(std::move(done)); },
            "HOGLoadBootstrapDataAction", 1002 },
        { "decoration texts", [](HOGManager& m, StartupDone done) { m.loadDecorationTextManager(std::move(done)); },
            "HOGGetDecorationTextManager", 1004 },
        { "decorations", [](HOGManager& m, StartupDone done) { m.loadDecorationData(std::move(done)); },
            "ISOLoadDecorationDataAction", 1005 },
        { "stories", [](HOGManager& m, StartupDone done) { m.loadStoriesData(std::move(done)); },
            "HOGLoadStoriesDataAction", 2000 },
        { "requests", [](HOGManager& m, StartupDone done) { m.loadRequestsData(std::move(done)); }, "RequestsGetAction",
            1007 },
        { "A/B values", [](HOGManager& m, StartupDone done) { m.loadABTestData(std::move(done)); },
            "ABTestDataLoadAction", 1009 },
    };
    return table;
}

// The same coordinator runs the whole table in order, so this also shows that the loads can follow
// one another without a new session.
TEST_F(SceneStartLoadsTests, EachLoadRunsItsActionOnceUnderItsIdAndReportsOnceWhenItEnds)
{
    for (const Load& load : loads()) {
        SCOPED_TRACE(load.name);
        // Emptied for each row, so the size check below counts what this load started and nothing
        // from the row before.
        HeldAction::started().clear();
        startupReports = 0;
        load.start(*manager(), report());
        ASSERT_EQ(HeldAction::started().size(), 1u);
        auto action = lastStarted();
        EXPECT_EQ(action->name, load.action);
        EXPECT_EQ(action->actionId(), load.id);
        // Starting a load must not move the start-up on; the report waits for the action's answer.
        EXPECT_EQ(startupReports, 0);
        action->success(Value());
        EXPECT_EQ(startupReports, 1);
        // A late second answer from the same action changes nothing.
        action->success(Value());
        EXPECT_EQ(startupReports, 1);
    }
    // Checked after the loop, so it covers every row: no successful load opened a popup.
    EXPECT_TRUE(m_popups->popups().empty());
}

// The type is compared as the text "-1", not as a number.
TEST_F(SceneStartLoadsTests, TheRequestsInboxAsksForEveryType)
{
    manager()->loadRequestsData(report());
    ASSERT_NE(lastStarted(), nullptr);
    EXPECT_EQ(lastStarted()->actionParameter()["type"], Value("-1"));
}

TEST_F(SceneStartLoadsTests, AFailedLoadIsClaimedWithOneLoadingFailedPopupAndMovesNothing)
{
    for (const Load& load : loads()) {
        // The game starts without its A/B values: that failure moves the start-up on (the
        // offers' tests).
        if (load.id == HOGManager::kABTestActionId)
            continue;
        SCOPED_TRACE(load.name);
        // A new coordinator for each row keeps one failure from affecting the next load. The
        // recorders survive freshManager(), so the popups are cleared separately.
        freshManager();
        m_popups->clear();
        startupReports = 0;
        load.start(*manager(), report());
        auto action = lastStarted();
        // Claimed: the gateway's own handling of the error's action never follows.
        EXPECT_TRUE(
            action->fail(Value::dictionary({ { "errorVO", Value::dictionary({ { "errAction", "ignore" } }) } })));
        // The two counts work together: one loading-failed popup, and no popup of another kind
        // beside it.
        EXPECT_EQ(m_popups->count(RecordingPopupPresenter::Kind::LoadingFailed), 1u);
        EXPECT_EQ(m_popups->popups().size(), 1u);
        EXPECT_EQ(startupReports, 0);
    }
}

TEST_F(SceneStartLoadsTests, TheAdWrapperIsMadeAfterTheABValuesOnlyWhenTheyAllowFullScreenAds)
{
    // The expected list holds "publisher zone" strings as the fixture's makeAd logs them; an empty
    // list means no wrapper may be made.
    struct Case {
        const char* name;
        Value abRecord; // null: no A/B record stored
        bool pad;
        std::vector<std::string> made;
    };
    const Value on = Value::dictionary({ { "showFullScreenAd", true } });
    // The switch counts as on both as true and as the text "1". Off, absent from the record, or
    // with no record at all, it gives no ad. The pad flag only picks the zone.
    const std::vector<Case> cases = {
        { "pad", on, true, { "pub-7 zone-pad" } },
        { "phone", on, false, { "pub-7 zone-phone" } },
        { "switch off", Value::dictionary({ { "showFullScreenAd", false } }), true, {} },
        { "switch as text", Value::dictionary({ { "showFullScreenAd", "1" } }), false, { "pub-7 zone-phone" } },
        { "reply without the ad values", Value::dictionary({ { "interstitial_frequency", "3" } }), true, {} },
        { "no record", Value(), true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshManager();
        adsMade.clear();
        // Set after freshManager() on purpose or not, this works because the coordinator asks for
        // the flag through a lambda when it needs it.
        pad = c.pad;
        game()->burstlyParameters
            = Value::dictionary({ { "burstlyPubID", "pub-7" }, { "burstlyIpadPostGameInterstitialZoneId", "zone-pad" },
                { "burstlyIphonePostGameInterstitialZoneId", "zone-phone" } });
        // The held action stores nothing, so the A/B record is put into the model by hand, as the
        // real load would have left it before its answer arrives.
        game()->abTest = c.abRecord.isNull() ? nullptr : ABTestVO::fromValue(c.abRecord);
        manager()->loadABTestData(report());
        // No wrapper exists while the answer is pending, even though the model already holds the
        // values; success() with an empty reply is what triggers the decision.
        EXPECT_EQ(manager()->bm(), nullptr);
        lastStarted()->success(Value());
        EXPECT_EQ(adsMade, c.made);
        // The coordinator keeps a wrapper exactly when one was made.
        EXPECT_EQ(manager()->bm() != nullptr, !c.made.empty());
    }
}

TEST_F(SceneStartLoadsTests, TheViewsJoinTheLayersWithTheSceneHiddenAndTheBarsInOrder)
{
    manager()->initializeHOGView(m_root);
    EXPECT_EQ(manager()->hogRootView(), m_root);
    auto scene = UIHOGScene::sharedInstance()->view();
    EXPECT_EQ(scene->superview(), m_views->hogLayer().get());
    EXPECT_TRUE(scene->isHidden());
    EXPECT_EQ(m_views->viewMode(), ViewManager::kViewModeGarden);
    const auto& gardenViews = m_views->isoLayer()->subviews();
    // Stops the test here if views are missing; otherwise size() - 2 would wrap around, being
    // unsigned. The garden layer may hold other views before the two bars, so they are looked up
    // from the end: top bar, then bottom bar.
    ASSERT_GE(gardenViews.size(), 2u);
    EXPECT_EQ(gardenViews[gardenViews.size() - 2], garden->top);
    EXPECT_EQ(gardenViews.back(), garden->bottom);
}

} // namespace
} // namespace tessaly::test
