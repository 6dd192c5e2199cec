/*
 * Drives the popups for locked and newly available scenes through the view manager, as the game
 * would open them, and presses their buttons by calling the handlers. The buy popups are followed
 * from their texts through the gold check to a held shop action, which the test then completes or
 * fails by hand. The new-scene popup is checked in its two forms, one paging through missions and
 * one offering to finish construction.
 */
#include "SceneSelectFixture.h"

#include "hog/play/LockPremiumScenePopUp.h"
#include "hog/play/LockScenePopUp.h"
#include "hog/play/NewScenePopUp.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace tessaly::test {
namespace {

// Every test shares one mission that costs 30 gold and needs 900 reputation, with a player who has
// 100 gold and can afford it unless the test says otherwise.
class UnlockPopupTests : public SceneSelectFixture {
protected:
    UnlockPopupTests()
    {
        mission->unlock_cost = "30";
        mission->reputation = 900;
        user()->setRealCash(100);
    }
    // Price and reputation are passed beside the mission, so a case can vary the popup's text
    // without touching the mission. The cast gives null if another kind of panel was shown.
    std::shared_ptr<LockScenePopUp> lockPopup(int gold, int reputation)
    {
        return std::dynamic_pointer_cast<LockScenePopUp>(m_views->showPopup(LockScenePopUp::kClassName, nullptr,
            Value::dictionary({ { "gold", gold }, { "reputation", reputation }, { "mid", "9001" },
                { "mission", Value::object("MissionVO", {}, mission) } })));
    }
    std::shared_ptr<LockPremiumScenePopUp> premiumPopup()
    {
        return std::dynamic_pointer_cast<LockPremiumScenePopUp>(m_views->showPopup(LockPremiumScenePopUp::kClassName,
            nullptr, Value::dictionary({ { "mission", Value::object("MissionVO", {}, mission) } })));
    }
    bool overlay(int tag) { return m_views->popupLayer()->viewWithTag(tag) != nullptr; }
};

// The body depends on which of the two needs is present, and when both are, on the device. Without
// a price there is nothing to buy, so OK replaces the buy button.
TEST_F(UnlockPopupTests, LockBodies)
{
    struct Case {
        std::string name;
        bool pad;
        int gold, reputation;
        bool okOnly;
        std::string body;
    };
    const Case cases[] = {
        { "no price", true, 0, 900, true, "description1" },
        { "no reputation", true, 30, 0, false, "description3" },
        { "pad", true, 30, 900, false, "description1\n\ndescription2" },
        { "other devices", false, 30, 900, false, "description1.\n\nSceneLockPopup.a1 100" },
    };
    for (const auto& c : cases) {
        ProgramSettings::setIsPadDevice(c.pad);
        auto popup = lockPopup(c.gold, c.reputation);
        ASSERT_NE(popup, nullptr) << c.name;
        EXPECT_EQ(popup->sceneText->text(), c.body) << c.name;
        EXPECT_EQ(!popup->buttonOk->isHidden(), c.okOnly) << c.name;
        EXPECT_EQ(!popup->buttonBuy->isHidden(), !c.okOnly) << c.name;
        if (!c.okOnly) {
            EXPECT_EQ(popup->buttonBuy->titleForState(ControlStateNormal), "unlock 30") << c.name;
        }
        // Closed before the next row, so that row opens a popup of its own with the new values.
        popup->close();
    }
    // The shortfall is required minus present and is not cut off at zero: 900 - 300 gives 600, and
    // 100 - 300 gives -200.
    const std::tuple<int, int, std::string> fills[]
        = { { 900, 300, "need 600 for 30" }, { 300, 300, "need 0 for 30" }, { 100, 300, "need -200 for 30" } };
    for (const auto& [required, have, expected] : fills)
        EXPECT_EQ(LockScenePopUp::fillBody("need %numReputation% for %goldString%", required, have, 30), expected);
}

// With 29 gold against a price of 30, both popups must open the gold shortage panel, start no
// purchase and stay open underneath.
TEST_F(UnlockPopupTests, GoldShortageKeepsThePopup)
{
    user()->setRealCash(29);
    for (const auto& name : { std::string("lock"), std::string("premium") }) {
        RecordedPanel::opened().clear();
        std::shared_ptr<BasePanel> popup;
        if (name == "lock") {
            auto lock = lockPopup(30, 900);
            lock->buyButtonClicked();
            popup = lock;
        } else {
            auto premium = premiumPopup();
            premium->buyButtonClicked();
            popup = premium;
        }
        EXPECT_EQ(opened(), std::vector<std::string> {}) << name;
        auto shortage = std::dynamic_pointer_cast<NotEnoughGoldSilverPopUp>(
            m_views->getPopupIfOpen(NotEnoughGoldSilverPopUp::kClassName));
        ASSERT_NE(shortage, nullptr) << name;
        EXPECT_EQ(shortage->type(), NotEnoughGoldSilverPopUp::kGoldType) << name;
        // Closed here so that the second round cannot pass by finding the first round's panel.
        m_views->closePopup(NotEnoughGoldSilverPopUp::kClassName);
        EXPECT_TRUE(startedNames().empty()) << name;
        EXPECT_NE(m_views->getPopupIfOpen(popup->className()), nullptr) << name;
    }
}

// Plays both popups through success and failure. Either way the overlay goes and the popup closes;
// success alone unlocks the mission and posts one notification.
TEST_F(UnlockPopupTests, PurchaseOutcomes)
{
    struct Case {
        std::string name;
        bool premium, succeeds;
        int tag;
        std::string source;
        bool sourceMission;
    };
    const Case cases[] = {
        { "lock bought", false, true, 100101, "LockScenePopUp", true },
        { "lock failed", false, false, 100101, "LockScenePopUp", true },
        { "premium bought", true, true, 100102, "newspaper_scene_premium", false },
        { "premium failed", true, false, 100102, "newspaper_scene_premium", false },
    };
    for (const auto& c : cases) {
        HeldAction::started().clear();
        // The bought rows leave mission 9001 unlocked, which would make the failed rows after them
        // look successful.
        game()->unlockedItemsArray.clear();
        int unlocked = 0;
        auto token = NotificationCenter::defaultCenter().observe(
            GameModel::kSceneUnlocked, nullptr, [&unlocked](const Notification&) { ++unlocked; });
        std::shared_ptr<BasePanel> popup;
        if (c.premium) {
            auto premium = premiumPopup();
            premium->buyButtonClicked();
            // Disabled while the purchase is pending, so a second press cannot order it twice.
            EXPECT_FALSE(premium->buttonBuy->isEnabled()) << c.name;
            popup = premium;
        } else {
            auto lock = lockPopup(30, 900);
            lock->buyButtonClicked();
            EXPECT_FALSE(lock->buttonBuy->isEnabled()) << c.name;
            popup = lock;
        }
        EXPECT_TRUE(overlay(c.tag)) << c.name;
        // The action stays held until the test ends it, which leaves time to check the overlay and
        // the arguments.
        auto call = held("HOGShopBuyItemDataAction");
        ASSERT_NE(call, nullptr) << c.name;
        const Value& args = call->actionParameter();
        EXPECT_EQ(args["kind"].asString(), "6") << c.name;
        EXPECT_EQ(args["itemId"].asString(), "9001") << c.name;
        EXPECT_EQ(args["source"].asString(), c.source) << c.name;
        // The lock popup sends its mission along as the source; the premium popup names a source
        // but sends no mission.
        EXPECT_EQ(args["sourceMission"].isNullish(), !c.sourceMission) << c.name;
        EXPECT_EQ(args["ybl"].asString(), "30") << c.name;
        // The successful reply is empty, so the unlock must be recorded from what the popup
        // already knows.
        if (c.succeeds)
            call->success(Value());
        else
            call->fail(Value());
        EXPECT_FALSE(overlay(c.tag)) << c.name;
        EXPECT_EQ(game()->isMissionUnlocked(9001), c.succeeds) << c.name;
        EXPECT_EQ(unlocked, c.succeeds ? 1 : 0) << c.name;
        EXPECT_EQ(m_views->getPopupIfOpen(popup->className()), nullptr) << c.name;
    }
}

TEST_F(UnlockPopupTests, PremiumDescriptionSplitsAtMarks)
{
    auto popup = premiumPopup();
    // Without text the description is its own key and has no "###": the layout's texts stay.
    EXPECT_EQ(popup->tileText->text(), "Premium");
    // The price still goes into the button, as it comes from the mission and not from the
    // description.
    EXPECT_EQ(popup->buttonBuy->titleForState(ControlStateNormal), "unlock 30");
}

// Missions are shown from the last in the list to the first, and both close and cancel move on to
// the next. All three share the id "1", so paging cannot depend on it.
TEST_F(UnlockPopupTests, NewScenePopUpShowsEveryMission)
{
    std::vector<Value> list;
    for (const char* name : { "first", "second", "third" })
        list.push_back(Value::object("MissionVO", {}, makeMission("1", name, std::string("scene_") + name)));
    auto popup = std::dynamic_pointer_cast<NewScenePopUp>(m_views->showPopup(
        NewScenePopUp::kClassName, nullptr, Value::dictionary({ { "missions", Value::array(list) } })));
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> shown { popup->sceneName->text() };
    EXPECT_EQ(popup->haveEnoughReputationLabel->text(), "NewScenePopup.a8");
    popup->closeButtonClicked();
    shown.push_back(popup->sceneName->text());
    popup->cancelButtonClicked();
    shown.push_back(popup->sceneName->text());
    EXPECT_EQ(shown, (std::vector<std::string> { "third.title", "second.title", "first.title" }));
    EXPECT_NE(m_views->getPopupIfOpen(NewScenePopUp::kClassName), nullptr);
    // With the first mission of the list on show nothing is left to page to, so this close
    // dismisses the popup.
    popup->closeButtonClicked();
    EXPECT_EQ(m_views->getPopupIfOpen(NewScenePopUp::kClassName), nullptr);
}

// With the construction flag, sent as the text "true", the popup shows other labels. Each of the
// four buttons closes it, and unlock alone asks the service to finish all construction.
TEST_F(UnlockPopupTests, FinishConstructionForm)
{
    const Value data = Value::dictionary({ { "missions", Value::array({ Value::object("MissionVO", {}, mission) }) },
        { "is_finish_construction", "true" } });
    // The loop variable is a std::string, so the comparisons below look at the text and not at the
    // addresses of literals.
    for (const std::string action : { "cancel", "wait", "close", "unlock" }) {
        services->calls.clear();
        auto popup
            = std::dynamic_pointer_cast<NewScenePopUp>(m_views->showPopup(NewScenePopUp::kClassName, nullptr, data));
        EXPECT_EQ(popup->haveEnoughReputationLabel->text(), "NewScenePopup.a6");
        EXPECT_NE(popup->unlockSceneLabel->text().find("mission_fx.title"), std::string::npos);
        EXPECT_EQ(popup->unlockSceneButton->titleForState(ControlStateNormal), "NewScenePopup.a4 0");
        if (action == "cancel")
            popup->cancelButtonClicked();
        else if (action == "wait")
            popup->waitButtonClicked();
        else if (action == "close")
            popup->closeButtonClicked();
        else
            popup->unlockSceneButtonClicked();
        EXPECT_EQ(m_views->getPopupIfOpen(NewScenePopUp::kClassName), nullptr) << action;
        EXPECT_EQ(services->calls,
            action == "unlock" ? std::vector<std::string> { "finishAllConstruction" } : std::vector<std::string> {})
            << action;
    }
}

} // namespace
} // namespace tessaly::test
