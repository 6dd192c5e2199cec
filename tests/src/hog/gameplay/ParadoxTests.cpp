/*
 * Plays the paradox mode, where each object has a left and a right twin and a coin toss hides one
 * of them. The helper scripts the coin and answers the scene's loads in turn, after which the
 * tests read the mode's left and right maps, hand it clips as taps and advance time to reach the
 * save. Pairing and set-up are also checked on separately built modes that no scene has started.
 */
#include "GamePlayFixture.h"

#include "hog/play/ParadoxHOGGameplay.h"

namespace tessaly::test {
namespace {

class ParadoxTests : public GamePlayFixture {
protected:
    // A paradox play of "fx_paradox" with these items, the coin answering `tosses` in turn.
    void playParadox(const std::vector<std::string>& names, std::vector<int> tosses)
    {
        auto c = collaborators();
        // Replaces the factory set by the base fixture, and must be in place before the scene
        // makes its mode, or the coin would not be scripted.
        c.makePlayMode = [this, tosses](int mode, std::weak_ptr<ViewManager> views) {
            auto made = GamePlayInterface::createForMode(mode, std::move(views));
            if (auto paradox = std::dynamic_pointer_cast<ParadoxHOGGameplay>(made)) {
                // The position is held by shared pointer so that copies of the coin function
                // continue one sequence. It wraps around: tosses { 1, 0 } give 1, 0, 1, 0. The
                // list must not be empty, as its size is the divisor.
                auto next = std::make_shared<std::size_t>(0);
                paradox->setCoinSource([tosses, next] { return tosses[(*next)++ % tosses.size()]; });
            }
            // mode() reads the last entry of this list, so a replacement factory has to fill it
            // too.
            played.push_back(made);
            return made;
        };
        manager()->setCollaborators(c);
        manager()->startHOGScene(sceneRequest());
        game()->currentMission = mission;
        auto record = std::make_shared<SceneItemsVO>();
        record->sceneId = 902;
        record->gameMode = SceneItemsVO::kModeParadox;
        int n = 0;
        for (const auto& name : names) {
            auto item = std::make_shared<ItemVO>();
            item->name = name;
            item->siid = "p" + std::to_string(n++);
            item->objectName = ItemVO::getObjectNameFromItemVOName(name);
            record->items.push_back(item);
        }
        sceneModel()->loadScene(*record);
        sceneModel()->setSceneItemsVO(record);
        held("HOGLoadSceneDataAction")->success(Value());
        // The art is answered by hand with the paradox scene, which is why only the texts and the
        // acknowledgement are delivered below.
        held("HOGLoadSceneAssetAction")->success(fixtureArt(content::FixtureScenes::kParadox));
        for (const char* part : { "texts", "ack" })
            deliver(part, SceneItemsVO::kModeParadox);
    }
    std::shared_ptr<ParadoxHOGGameplay> paradox() const
    {
        return std::dynamic_pointer_cast<ParadoxHOGGameplay>(mode());
    }
    static double xOf(const std::shared_ptr<MovieClip>& clip) { return clip->_movieClipData()->position.x; }
    static std::shared_ptr<MovieClip> placed(const std::string& name, double x)
    {
        auto data = std::make_shared<MovieClipData>();
        data->position = { x, 10 };
        auto clip = std::make_shared<MovieClip>(data);
        clip->setName(name);
        return clip;
    }
    std::string status() const { return HogBottomHudController::getInstance()->_ftdStatusText->text(); }
};

// The names are in alphabetical order, so record order and name order agree when tosses are
// matched to objects.
const std::vector<std::string> kFive = { "bell_1", "coin_2", "fish_3", "kite_4", "mask_5" };

TEST_F(ParadoxTests, TwinsPairByPositionInAnyOrderAndTimecapIsSkipped)
{
    playParadox(kFive, { 1 });
    auto p = paradox();
    ASSERT_NE(p, nullptr);
    // Checked by count first, because indexing the map with an absent name would add an empty
    // entry.
    ASSERT_EQ(p->_FTDItemsLeft.count("bell"), 1u);
    EXPECT_EQ(xOf(p->_FTDItemsLeft["bell"]), 100);
    EXPECT_EQ(xOf(p->_FTDItemsRight["bell"]), 700);
    EXPECT_EQ(p->_FTDItemsLeft.count("timecap") + p->_FTDItemsRight.count("timecap"), 0u);

    struct Case {
        const char* name;
        double first, second;
        // Tells which clip, a or b, is expected on the left.
        const char* left;
    };
    const Case cases[] = {
        { "left first", 100, 700, "a" },
        { "right first", 700, 100, "b" },
        { "same x: the later is left", 300, 300, "b" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParadoxHOGGameplay fresh(m_views);
        auto root = std::make_shared<MovieClip>(std::make_shared<MovieClipData>());
        // The two names differ in their first part but share the object "drum", which is the key
        // they pair under.
        auto a = placed("instance1_drum_instance1", c.first);
        auto b = placed("instance2_drum_instance1", c.second);
        root->addChild(a);
        root->addChild(b);
        root->addChild(placed("timecap", 980));
        // Works on the given root alone. For x values 700 and 100 the second clip goes left; for
        // 300 and 300 the one added later does.
        fresh.setLeftRightClips(*root);
        EXPECT_EQ(fresh._FTDItemsLeft["drum"], std::string(c.left) == "a" ? a : b);
        EXPECT_EQ(fresh._FTDItemsRight["drum"], std::string(c.left) == "a" ? b : a);
        EXPECT_EQ(fresh._FTDItemsLeft.count("timecap"), 0u);
    }
}

TEST_F(ParadoxTests, SeededTossesHideOneTwinAndATapShowsItAgainWithBothGlowing)
{
    playParadox(kFive, { 1, 0, 1, 0, 1 });
    auto p = paradox();
    const char* objects[] = { "bell", "coin", "fish", "kite", "mask" };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(objects[i]);
        // A toss of 1 hides the left twin and 0 the right one, so bell, fish and mask lose the
        // left, coin and kite the right.
        const bool leftHidden = i % 2 == 0;
        EXPECT_EQ(p->_FTDItemsLeft[objects[i]]->isHidden(), leftHidden);
        EXPECT_EQ(p->_FTDItemsRight[objects[i]]->isHidden(), !leftHidden);
    }
    auto left = p->_FTDItemsLeft["bell"];
    auto right = p->_FTDItemsRight["bell"];
    // Taken before the tap, since the glow is recognised only by the image having changed.
    const auto leftPicture = left->image();
    const auto rightPicture = right->image();
    // Bell's toss hid the left twin, so the tap goes to the visible right one.
    p->objectFoundInstance("name", right, 700, 100);
    EXPECT_FALSE(left->isHidden());
    // Both twins take on a glowing outline.
    EXPECT_NE(left->image(), leftPicture);
    EXPECT_NE(right->image(), rightPicture);
    EXPECT_FALSE(right->isClipInteractionEnabled());
    EXPECT_EQ(p->itemsFound, 1);
    // The other twin keeps its taps but finds nothing more.
    p->objectFoundInstance("name", left, 100, 100);
    EXPECT_EQ(p->itemsFound, 1);
}

TEST_F(ParadoxTests, FiveDifferencesCountUpAndSaveTwoSecondsAfterTheLast)
{
    playParadox(kFive, { 1 });
    auto p = paradox();
    EXPECT_EQ(p->totalItems, 5);
    // Only the counter at the tail is compared; the leading space keeps a longer number from
    // matching.
    EXPECT_NE(status().find(" 0 / 5."), std::string::npos) << status();
    // The single toss of 1 hides every left twin, so all taps go to the right ones. No time passes
    // between them, so the save is due 2.0 s after the last: absent at 1.9 s, present 0.1 s later.
    for (const char* object : { "bell", "coin", "fish", "kite", "mask" })
        p->objectFoundInstance("name", p->_FTDItemsRight[object], 700, 100);
    EXPECT_NE(status().find(" 5 / 5."), std::string::npos) << status();
    EXPECT_EQ(p->sceneProgVO->items_found.size(), 5u);
    advance(1.9);
    EXPECT_EQ(held("SceneProgressAction"), nullptr);
    advance(0.1);
    EXPECT_NE(held("SceneProgressAction"), nullptr);
}

TEST_F(ParadoxTests, AMissingTwinHidesNothingAndDummiesAtSetUpAreDropped)
{
    // "drum" has no clip at all; the list holds no dummy after set-up.
    playParadox({ "bell_1", "drum_2" }, { 1 });
    auto p = paradox();
    // An item without clips still counts towards the total.
    EXPECT_EQ(p->totalItems, 2);
    EXPECT_TRUE(p->_FTDItemsLeft["bell"]->isHidden());
    EXPECT_EQ(p->_FTDItemsLeft.count("drum"), 0u);

    // The dummy goes into the scene model's own list, which the new mode then reads: three
    // entries, of which two are counted.
    sceneModel()->itemsCurrentlySeeking().push_back(SceneModel::getDummyItem());
    ParadoxHOGGameplay fresh(m_views);
    fresh.setCoordinator(manager());
    fresh.initializeView();
    fresh.populateHiddenObjects();
    EXPECT_EQ(fresh.totalItems, 2);
}

} // namespace
} // namespace tessaly::test
