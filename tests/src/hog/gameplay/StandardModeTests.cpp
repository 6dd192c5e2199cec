/*
 * Follows a find in standard mode from the tap to the save. A tap that matches a listed item
 * counts at once and sends the clip flying to that item's button; when it lands a second later,
 * the slot takes the next item from the pool or its button hides. The last find starts the save
 * two seconds later. The tests therefore move the clock between taps, and check the state both
 * before and after a landing. Leaving the scene must cancel whatever is still waiting.
 */
#include "GamePlayFixture.h"

#include "shell/SharedNames.h"
#include "ui/Label.h"
#include "ui/Layer.h"

namespace tessaly::test {
namespace {

class StandardModeTests : public GamePlayFixture {
protected:
    // Keeps the slot order and shows an empty slot as "-", so one comparison covers both which
    // items are listed and where.
    std::vector<std::string> nonDummyNames()
    {
        std::vector<std::string> names;
        for (const auto& item : sceneModel()->itemsCurrentlySeeking())
            names.push_back(SceneModel::isDummyItem(item) ? std::string("-") : item->name.value_or(""));
        return names;
    }
    // The slot is refilled when the clip lands, so the full second has to pass before the next
    // item can be tapped.
    void findAndLand(const std::string& object)
    {
        tap(object);
        advance(1.0);
    }
};

TEST_F(StandardModeTests, NineItemsRefillThreeTimesThenEmptyAndSaveTwoSecondsLater)
{
    // Six of the nine are listed and three wait in the pool. The last entry gives its object name
    // after the equals sign, so it is listed as backdrop_9 but tapped as bg_fx.
    play({ "vase_1", "cup_2", "key_3", "lamp_4", "rotor_5", "junk_6", "fan_7", "timecap", "backdrop_9=bg_fx" });
    auto s = standard();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->totalItems, 9);
    // Refills follow the record's order.
    findAndLand("Vase");
    findAndLand("cup");
    findAndLand("KEY");
    // The first three slots were emptied and take the pool's items in order; the other three keep
    // their places.
    EXPECT_EQ(nonDummyNames(),
        (std::vector<std::string> { "fan_7", "timecap", "backdrop_9", "lamp_4", "rotor_5", "junk_6" }));
    // These make eight finds of nine, so no save may have started yet.
    for (const char* object : { "fan", "timecap", "bg_fx", "Lamp", "rotor" })
        findAndLand(object);
    EXPECT_EQ(held("SceneProgressAction"), nullptr);
    tap("junk");
    EXPECT_EQ(sounds.back(), "LevelUp");
    EXPECT_FALSE(UIHOGScene::sharedInstance()->darkView()->isHidden());
    // 1.9 s and then 0.1 s close in on the two-second delay, which runs from the last tap and not
    // from the landing of its clip.
    advance(1.9);
    EXPECT_EQ(held("SceneProgressAction"), nullptr);
    advance(0.1);
    ASSERT_NE(held("SceneProgressAction"), nullptr);
    EXPECT_EQ(s->objectFound, 9);
    EXPECT_EQ(s->sceneProgVO->items_found.size(), 9u);
}

TEST_F(StandardModeTests, FourItemsLeaveTwoEmptyButtonsAndEndAfterFour)
{
    play({ "vase_1", "cup_2", "key_3", "rotor_4" });
    // There are six slots for four items, so the last two have nothing to show. They don't count
    // towards the total, and the fourth find ends the scene.
    EXPECT_EQ(slotTitles()[4], "");
    EXPECT_EQ(slotTitles()[5], "");
    EXPECT_EQ(standard()->totalItems, 4);
    for (const char* object : { "Vase", "cup", "KEY" })
        findAndLand(object);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "LevelUp"), 0);
    tap("rotor");
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "LevelUp"), 1);
}

TEST_F(StandardModeTests, MatchingIgnoresCaseAndAPooledClipGetsTapsWhenItsItemIsListed)
{
    // "key" waits in the table under its lower-case name; its clip says "KEY".
    play({ "vase_1", "cup_2", "lamp_3", "rotor_4", "junk_5", "fan_6", "key_7" });
    auto key = clip("KEY");
    ASSERT_NE(key, nullptr);
    // The seventh item is still in the pool. Its clip is already among the valid ones but takes no
    // taps, so it can't be found before it is listed.
    EXPECT_FALSE(key->isClipInteractionEnabled());
    EXPECT_NE(std::find(standard()->validMovieClips.begin(), standard()->validMovieClips.end(), key),
        standard()->validMovieClips.end());
    tap("Vase"); // item "vase" on a clip "Vase"
    EXPECT_EQ(standard()->objectFound, 1);
    EXPECT_FALSE(key->isClipInteractionEnabled());
    // The landing frees slot 0, which key_7 takes, and only then does its clip accept taps.
    advance(1.0);
    EXPECT_TRUE(key->isClipInteractionEnabled());
    EXPECT_EQ(sceneModel()->itemsCurrentlySeeking()[0]->name, "key_7");
}

TEST_F(StandardModeTests, AnEmptyPoolHidesTheFoundSlotsButtonAfterTheFlight)
{
    play({ "vase_1", "cup_2", "key_3", "lamp_4", "rotor_5", "junk_6" });
    // Titles are kept from before the tap to show that the other slots neither move up nor change
    // when one button disappears.
    const auto before = slotTitles();
    auto bottom = HogBottomHudController::getInstance();
    tap("Lamp");
    EXPECT_FALSE(bottom->button21->isHidden()); // still flying
    EXPECT_EQ(slotTitles()[3], before[3]);
    advance(1.0);
    EXPECT_TRUE(bottom->button21->isHidden());
    for (int slot : { 0, 1, 2, 4, 5 }) {
        EXPECT_EQ(slotTitles()[slot], before[slot]);
        EXPECT_FALSE(bottom->slots()[slot]->isHidden());
    }
}

TEST_F(StandardModeTests, TheClipFliesToItsButtonAndTheButtonFlips)
{
    play({ "vase_1", "cup_2", "key_3", "lamp_4", "rotor_5", "junk_6" });
    auto rotor = clip("rotor");
    auto button = HogBottomHudController::getInstance()->button22;
    const Rect frame = button->frame();
    sounds.clear();
    tap("rotor", 800, 600);
    EXPECT_EQ(rotor->superview(), m_root.get());
    // The clip's centre is set to its goal right at the tap, while the flight is still to be seen.
    // The goal is the button's far corner, with 650 added to y, cut to whole numbers.
    EXPECT_EQ(rotor->center().x, static_cast<int>(frame.origin.x + frame.size.width));
    EXPECT_EQ(rotor->center().y, static_cast<int>(frame.origin.y + 650 + frame.size.height));
    EXPECT_FALSE(rotor->isHidden());
    advance(0.9);
    EXPECT_FALSE(rotor->isHidden());
    advance(0.1);
    EXPECT_TRUE(rotor->isHidden());
    EXPECT_EQ(rotor->superview(), nullptr) << "the root view outlives the play: the clip leaves it";
    EXPECT_EQ(sounds.back(), "PanelFlip");
    EXPECT_EQ(button->alpha(), 1.0);
}

TEST_F(StandardModeTests, OnlyMatchedFindsCount)
{
    play({ "vase_1", "cup_2", "key_3", "lamp_4", "rotor_5", "junk_6" });
    auto fan = clip("fan");
    // The fan isn't in this play, so its taps are switched on by hand. The tap then reaches the
    // matching step, which has to turn it down without a count, sound, award or saved find.
    fan->setClipInteractionEnabled(true);
    sounds.clear();
    tap("fan");
    EXPECT_EQ(standard()->objectFound, 0);
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(awardTexts().empty());
    EXPECT_TRUE(standard()->sceneProgVO->items_found.empty());
    // A clip without an object name matches nothing either.
    auto nameless = std::make_shared<MovieClip>(std::make_shared<MovieClipData>());
    // Missing names are tried from both sides, a clip without one and an item without one. Two
    // absent names must not pass as equal either.
    EXPECT_FALSE(GamePlayInterface::isItemVOInMovieClip(*sceneModel()->itemsCurrentlySeeking()[0], *nameless));
    ItemVO unnamed;
    EXPECT_FALSE(GamePlayInterface::isItemVOInMovieClip(unnamed, *clip("Vase")));
    // Passes the clip in directly, since it has no name by which tap() could look it up.
    mode()->objectFoundInstance("name", nameless, 1, 1);
    EXPECT_EQ(standard()->objectFound, 0);
    // A real find still counts afterwards, so the rejected ones left the play working.
    tap("Vase");
    EXPECT_EQ(standard()->objectFound, 1);
}

TEST_F(StandardModeTests, LeavingCancelsThePendingSaveAndTheFlight)
{
    play({ "vase_1" });
    auto vase = clip("Vase");
    tap("Vase");
    // The counter already holds the number for the next flight, so one less names the flight this
    // tap has just started.
    const std::string key = "moveTheSquare" + std::to_string(StandardHOGGamePlay::flightCounter() - 1);
    EXPECT_NE(vase->layer().animationForKey(key), nullptr);
    std::weak_ptr<GamePlayInterface> weak = mode();
    // Gives up the test's own hold on the mode; otherwise the weak pointer could not expire when
    // the scene is hidden.
    played.clear();
    manager()->hideHOGScene();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(vase->layer().animationForKey(key), nullptr);
    EXPECT_EQ(vase->superview(), nullptr) << "a clip in flight leaves the root view with its play";
    sounds.clear();
    // Three seconds covers both things that were pending, the one-second flight and the two-second
    // wait for the save.
    advance(3.0);
    EXPECT_EQ(held("SceneProgressAction"), nullptr);
    EXPECT_TRUE(sounds.empty()); // no flip after the flight was dropped
}

// The parameter says whether the device is a pad. It goes through the constructor, so the fixture
// is set up for that device before the play starts.
class CounterTextTests : public GamePlayFixture, public ::testing::WithParamInterface<bool> {
protected:
    CounterTextTests()
        : GamePlayFixture(GetParam())
    {
    }
};

TEST_P(CounterTextTests, CountersPerDevice)
{
    play({ "vase_1", "cup_2", "key_3", "lamp_4", "rotor_5", "junk_6", "fan_7" });
    auto bottom = HogBottomHudController::getInstance();
    auto top = HogTopHudController::getInstance();
    const bool pad = GetParam();
    auto has = [](const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; };
    EXPECT_TRUE(has(bottom->_txtNumFound->text(), "0 / 7")) << bottom->_txtNumFound->text();
    // The top counter is hidden on both devices, yet its text must keep following the finds.
    EXPECT_TRUE(top->txtNumFound->isHidden());
    EXPECT_TRUE(has(top->txtNumFound->text(), " 0 / 7 "));
    tap("cup");
    // The pad's text has spaces around the numbers after a find, while the phone's is exactly "1 /
    // 7". The total of 7 includes the item still in the pool.
    if (pad)
        EXPECT_TRUE(has(bottom->_txtNumFound->text(), " 1 / 7 ")) << bottom->_txtNumFound->text();
    else
        EXPECT_EQ(bottom->_txtNumFound->text(), "1 / 7");
    EXPECT_TRUE(has(top->txtNumFound->text(), " 1 / 7 "));
}

INSTANTIATE_TEST_SUITE_P(Devices, CounterTextTests, ::testing::Values(true, false),
    [](const auto& info) { return info.param ? std::string("Pad") : std::string("Phone"); });

TEST_F(StandardModeTests, FindingTheBiplaneInTheTutorialPostsStepNine)
{
    tutorial = true;
    std::vector<Value> steps;
    // The handler fills a local vector by reference and is registered under this test, which is
    // the handle used to remove it again below.
    NotificationCenter::defaultCenter().addObserver(
        names::kTutorialStepNotification, nullptr, this, [&](const Notification& n) { steps.push_back(n.userInfo); });
    play({ "vase_1", "biplane_2" });
    // The clip's object name is read once; a fresh clip stands in for the biplane.
    auto biplane = std::make_shared<MovieClip>(std::make_shared<MovieClipData>());
    biplane->setName(std::string("instance2_biplane_instance1"));
    // Drops any steps posted while the play was starting, so the one counted below comes from the
    // find.
    steps.clear();
    mode()->objectFoundInstance("name", biplane, 10, 10);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0]["TutorialStep"].asInt(), 9);
    EXPECT_EQ(steps[0]["StepMode"].asInt(), 1);
    NotificationCenter::defaultCenter().removeObserver(this);
}

} // namespace
} // namespace tessaly::test
