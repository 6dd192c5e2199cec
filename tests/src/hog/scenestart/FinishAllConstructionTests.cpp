// Finishing every running construction for gold: the price check, the one call with the counted
// constructions, the partner report, the garden made inert and active again, whether the call
// succeeds or fails; and the offer popup that asks for it.

#include "SceneStartFixture.h"
#include "hog/scene/CompleteAllConstructionPopup.h"
#include "shell/popups/HidePopUpHandle.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "ui/Button.h"

namespace tessaly::test {
namespace {

using C = IHOGGardenLink::Construction;

// Sets up a garden whose constructions cost 20 gold to finish, and records when the garden is made
// inert and active again. The action's calls are held, so each test decides when one succeeds or
// fails.
class FinishAllConstructionTests : public SceneStartFixture {
protected:
    FinishAllConstructionTests()
    {
        // One gold buys 60 seconds, so the 1200 seconds counted below cost 20. The wonder's 5000
        // seconds are left out of the price.
        game()->m_instantFinishTimePerUnit = 60;
        // World order: a built one, a running one, a running crystal building, a running wonder,
        // a second running one. 600 + 300 + 300 seconds at 60 a gold.
        garden->sites = { C { 101, "1", 10, false, 1, 0 }, C { 102, "1", 20, false, 0, 600 },
            C { 103, "1", 30, true, 0, 300 }, C { 104, "2", 40, false, 0, 5000 }, C { 105, "5", 50, false, 0, 300 } };
        auto& center = NotificationCenter::defaultCenter();
        // One observer for each notification, both writing to the same list, so the list also
        // shows their order. `name` is captured by value because it changes with the loop.
        for (const char* name : { ViewManager::kInactivateIsoLayer, ViewManager::kActivateIsoLayer })
            m_tokens.push_back(
                center.observe(name, nullptr, [this, name](const Notification&) { layer.push_back(name); }));
    }
    std::vector<std::string> layer;

private:
    // Declared after `layer`, so the tokens are destroyed before the list their callbacks write
    // to.
    std::vector<ObserverToken> m_tokens;
};

TEST_F(FinishAllConstructionTests, GoldEqualToTheCostSendsOneCallForTheCountedConstructions)
{
    ASSERT_EQ(game()->getBuildingRemainingConstructionTimeCost(), 20);
    // Exactly the price: having just enough must pass.
    user()->setRealCash(20);
    manager()->sendFinishAllConstruction();
    ASSERT_EQ(HeldAction::started().size(), 1u);
    auto call = lastStarted();
    EXPECT_EQ(call->name, "MuseumUpgradeDecoration");
    EXPECT_EQ(call->actionId(), 2033);
    // Only the two plain running constructions are named, in world order. The crystal building 103
    // counts towards the price but is not in the list, and the wonder 104 is in neither.
    EXPECT_EQ(call->actionParameter()["mdids"], Value::array({ "102", "105" }));
    EXPECT_EQ(call->actionParameter()["bool"], Value(true));
    EXPECT_EQ(
        reports, (std::vector<std::vector<std::string>> { { "7", "20", "0", std::to_string(user()->level()), "0" } }));
    // The garden is already inert while the call is under way, and stays so until the answer
    // comes.
    EXPECT_EQ(layer, std::vector<std::string> { "inactivateIsoLayer" });
    EXPECT_TRUE(RecordedPopup::opened().empty());

    // Nothing is shown as finished until this answer; then each named construction is finished in
    // turn and the reputation is brought up to date once, at the end.
    call->success(Value());
    EXPECT_EQ(garden->calls, (std::vector<std::string> { "finish 102", "finish 105", "updateReputationGain" }));
    EXPECT_EQ(layer, (std::vector<std::string> { "inactivateIsoLayer", "activateIsoLayer" }));
}

TEST_F(FinishAllConstructionTests, OneGoldShortShowsTheShortageAndCallsNothing)
{
    // The shortage stands as itself, over its layout: its type is what the manager chose.
    const auto folders = ResourcePaths::folders();
    // The resource folders are shared by the whole process, so they are put back below before the
    // first assertion that could leave the test early.
    ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
    m_views->registerPopupTypes<NotEnoughGoldSilverPopUp>();
    // One less than the price of 20.
    user()->setRealCash(19);
    manager()->sendFinishAllConstruction();
    auto shortage = std::dynamic_pointer_cast<NotEnoughGoldSilverPopUp>(
        m_views->getPopupIfOpen(NotEnoughGoldSilverPopUp::kClassName));
    ResourcePaths::setFolders(folders);
    EXPECT_TRUE(HeldAction::started().empty());
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(layer.empty());
    EXPECT_TRUE(openedNames().empty());
    ASSERT_NE(shortage, nullptr);
    EXPECT_EQ(shortage->type(), NotEnoughGoldSilverPopUp::kGoldType);
}

TEST_F(FinishAllConstructionTests, AFailedCallMakesTheGardenTakeInputAgainAfterTheGatewaysHandling)
{
    user()->setRealCash(100);
    manager()->sendFinishAllConstruction();
    // Not claimed: the gateway's default handling says what went wrong.
    EXPECT_FALSE(lastStarted()->fail(Value::dictionary({ { "errorVO", Value::dictionary() } })));
    // The garden is still inert when fail() returns; it is made active on a later turn, which the
    // short advance below lets run.
    EXPECT_EQ(layer, std::vector<std::string> { "inactivateIsoLayer" });
    advance(0.01);
    EXPECT_EQ(layer, (std::vector<std::string> { "inactivateIsoLayer", "activateIsoLayer" }));
    // Nothing was shown finished.
    EXPECT_TRUE(garden->calls.empty());
}

// Uses the same garden and price with the real popup over its own layout, so that its buttons can
// be pressed.
class CompleteAllConstructionPopupTests : public FinishAllConstructionTests {
protected:
    CompleteAllConstructionPopupTests()
    {
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
        m_views->registerPopupClass(
            CompleteAllConstructionPopup::kClassName, [] { return std::make_shared<CompleteAllConstructionPopup>(); });
    }
    // Done in the destructor, so the folders are put back even when an assertion ends a test
    // early.
    ~CompleteAllConstructionPopupTests() override { ResourcePaths::setFolders(m_folders); }

private:
    std::vector<std::filesystem::path> m_folders;
};

TEST_F(CompleteAllConstructionPopupTests, ItShowsThePriceAndSubmittingBuysHidesTheCallerAndCloses)
{
    EXPECT_EQ(CompleteAllConstructionPopup::submitTitle("%complete_construction_cost% gold", 20), "20 gold");
    user()->setRealCash(20);
    int hidden = 0;
    // The delegate stands for the popup that opened this one; its handle counts how often it is
    // told to hide.
    auto popup = std::dynamic_pointer_cast<CompleteAllConstructionPopup>(
        m_views->showPopup(CompleteAllConstructionPopup::kClassName, m_views->popupLayer().get(),
            Value::dictionary({ { "delegate", HidePopUpHandle::make([&] { ++hidden; }) } })));
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->submitButton->currentTitle().find("20"), std::string::npos) << popup->submitButton->currentTitle();
    // One press does three things, checked in turn: the caller is hidden once, the finishing call
    // is started, and the popup closes itself.
    popup->submitButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(hidden, 1);
    ASSERT_NE(lastStarted(), nullptr);
    EXPECT_EQ(lastStarted()->name, "MuseumUpgradeDecoration");
    EXPECT_EQ(m_views->getPopupIfOpen(CompleteAllConstructionPopup::kClassName), nullptr);
}

TEST_F(CompleteAllConstructionPopupTests, ThePriceIsAskedAgainOnEachReturnFromTheBackground)
{
    auto popup = std::dynamic_pointer_cast<CompleteAllConstructionPopup>(
        m_views->showPopup(CompleteAllConstructionPopup::kClassName, m_views->popupLayer().get()));
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->submitButton->currentTitle().find("20"), std::string::npos) << popup->submitButton->currentTitle();
    // While away, one construction ran out: 600 + 300 seconds are left.
    garden->sites[4].timeRemain = 0;
    // 900 seconds at 60 a gold are 15. The popup must work the price out again on this
    // notification, not keep the 20 it opened with.
    NotificationCenter::defaultCenter().post("userDataUpdatedInEnteringForeground");
    // A button keeps a title for each state, so each must be renewed or the old price would show
    // again while it is pressed.
    for (unsigned state : { ControlStateNormal, ControlStateHighlighted, ControlStateSelected })
        EXPECT_NE(popup->submitButton->titleForState(state).find("15"), std::string::npos)
            << popup->submitButton->titleForState(state);
    popup->closeButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(m_views->getPopupIfOpen(CompleteAllConstructionPopup::kClassName), nullptr);
    // A closed popup hears nothing more.
    NotificationCenter::defaultCenter().post("userDataUpdatedInEnteringForeground");
}

TEST_F(CompleteAllConstructionPopupTests, OpenedWithoutDataCancellingBuysNothing)
{
    // No data means no delegate to hide, and closing has to work without one.
    auto popup = std::dynamic_pointer_cast<CompleteAllConstructionPopup>(
        m_views->showPopup(CompleteAllConstructionPopup::kClassName, m_views->popupLayer().get()));
    ASSERT_NE(popup, nullptr);
    popup->cancleButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_TRUE(HeldAction::started().empty());
    EXPECT_EQ(m_views->getPopupIfOpen(CompleteAllConstructionPopup::kClassName), nullptr);
}

} // namespace
} // namespace tessaly::test
