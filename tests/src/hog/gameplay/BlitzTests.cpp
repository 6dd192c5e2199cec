/*
 * Drives mode 5 rounds and their result panel through the gameplay fixture, with recorders in
 * place of the social services. The round tests start a play, answer the start pop-up, hand clips
 * to the mode as finds, end the clock by advancing time or emitting its signal, and then count the
 * saves that began. The panel tests skip the round and open the panel directly with chosen totals.
 * The social pop-up's record, the microblog client, the event sink and the language folder are
 * shared beyond one test, so the fixture resets them when it is built or torn down.
 */
#include "GamePlayFixture.h"

#include "audio/AudioManager.h"
#include "foundation/UserDefaults.h"
#include "hog/HogRegistration.h"
#include "hog/play/BlitzGameStartPopUp.h"
#include "hog/play/BlitzHOGGameplay.h"
#include "hog/play/FinalScorePanelBlitz.h"
#include "hog/play/ProgressStatusVO.h"
#include "hog/scene/SceneSession.h"
#include "server/ProgramRegion.h"
#include "services/MicroblogClient.h"
#include "shell/SharedNames.h"
#include "ui/Image.h"

namespace tessaly::test {
namespace {

// A panel that stands in for the social popup: it records the data it was opened with.
class RecordedSocialPopUp : public BasePanel {
public:
    bool initWithDict(const Value& data) override
    {
        opened().push_back(data);
        setView(std::make_shared<View>(Rect { { 0, 0 }, { 10, 10 } }));
        return true;
    }
    // The list is static because the view manager creates the pop-up from its class name and the
    // test holds no instance to ask. It outlives each pop-up, so it must be cleared before a count
    // is taken.
    static std::vector<Value>& opened()
    {
        static std::vector<Value> list;
        return list;
    }
};

class RecordingFacade : public ISocialWallPost {
public:
    // Echoes the asked mask when logged in, so mask 1 gives 1, and gives 0 for every mask when
    // logged out.
    int isLoggedInToProviders(int mask) override { return loggedIn ? mask : 0; }
    std::vector<Value> findBoardsFromProviders(int mask, int filter) override
    {
        // Keeps both arguments for the test to compare. Two boards are returned so that a post to
        // the first can be told from a post to the other.
        asked.push_back({ mask, filter });
        return { Value("wall-1"), Value("wall-2") };
    }
    void postToBoardWithPostInfo(const WallPostInfo& post) override { posts.push_back(post); }
    bool loggedIn = false;
    std::vector<std::pair<int, int>> asked;
    std::vector<WallPostInfo> posts;
};

class BlitzTests : public GamePlayFixture {
protected:
    // The bottom bar's clock runs out.
    void clockEnds() { manager()->scenes().signals().blitzClockEnded.emit(); }
    BlitzTests()
    {
        registerHogPopups(*m_views);
        m_views->registerPopupClass(names::kSocialPopUp, [] { return std::make_shared<RecordedSocialPopUp>(); });
        RecordedSocialPopUp::opened().clear();
        // The sink is static and captures this fixture, so the destructor has to remove it before
        // the events list is gone.
        FinalScorePanelBlitz::setEventSink([this](const std::string& context, const std::string& action) {
            events.push_back(context + "/" + action);
        });
        // Tests switch the language folder for the whole process; the old value is kept here and
        // put back in the destructor.
        m_previousFolder = ProgramRegion::languageFolder();
        MicroblogClient::sharedInstance()->clear();
        MicroblogClient::sharedInstance()->setLoggedIn(false);
        auto rules = std::make_shared<GameRulesVO>();
        // The panel fills in both placeholders: 7 found of 10 becomes "Found 7 of 10!".
        rules->linkBodyFBFinalScoreBlitzViral = "Found %numfound% of %numobjs%!";
        rules->appstoreLinkUrl = "https://store.example/tessaly";
        // Differs from the long link so that the text of a microblog post shows which of the two
        // was used.
        rules->appstoreShortLinkUrl = "https://t.example/ts";
        rules->linkTitleFacebook = "Tessaly";
        game()->setTheGameRules(rules);
    }
    ~BlitzTests() override
    {
        FinalScorePanelBlitz::setEventSink({});
        ProgramRegion::setLanguageFolder(m_previousFolder);
        MicroblogClient::sharedInstance()->setLoggedIn(false);
    }

    // Null before the first play and when the latest mode is of another class.
    std::shared_ptr<BlitzHOGGameplay> blitz() const { return std::dynamic_pointer_cast<BlitzHOGGameplay>(mode()); }
    // A detached clip named for an object, for items the fixture scene has no clip of.
    static std::shared_ptr<MovieClip> clipFor(const std::string& object)
    {
        auto made = std::make_shared<MovieClip>(std::make_shared<MovieClipData>());
        made->setName("instance0_" + object + "_instance1");
        return made;
    }
    // Finds the first item the list shows.
    void findFirstListed()
    {
        // Dummy entries are passed over, and nothing happens if no real item is listed. Returning
        // right after the find also keeps the loop from going on over a list that the find may
        // have changed.
        for (const auto& item : sceneModel()->itemsCurrentlySeeking()) {
            if (!SceneModel::isDummyItem(item)) {
                mode()->objectFoundInstance("name", clipFor(item->objectName), 50, 50);
                return;
            }
        }
    }
    // Counts by name over all started actions, so a save begun twice shows as 2, which looking up
    // a single held action would not reveal.
    static int savesStarted()
    {
        int n = 0;
        for (const auto& action : HeldAction::started())
            n += action->name == "SceneProgressBlitzAction";
        return n;
    }
    // Cash travels as a number and experience as text: result(90, 15) holds 90 and "15".
    static Value result(int cash, int xp)
    {
        return Value::dictionary({ { "dataVO",
            Value::object(ProgressStatusVO::kClassName,
                Dictionary { { "status", 1 }, { "cash_reward", cash }, { "xp_earned", std::to_string(xp) } }) } });
    }
    // Only the counts vary; the rewards are fixed at 90 and 15, which is where the expected "+90"
    // and "+15" come from.
    std::shared_ptr<FinalScorePanelBlitz> openPanel(int found, int total)
    {
        return m_views->show<FinalScorePanelBlitz>({ .found = std::int32_t(found),
            .total = std::int32_t(total),
            .progress = recordFrom<ProgressStatusVO>(result(90, 15)["dataVO"]) });
    }

    // Must stay declared above m_hosts: members are initialised in declaration order, and m_hosts
    // takes this pointer in its initialiser.
    std::shared_ptr<RecordingFacade> m_facade = std::make_shared<RecordingFacade>();
    std::vector<std::string> events;

private:
    // The result panels post through the recording facade.
    SceneSession m_hosts { SceneSession::Hosts { .wallPost = m_facade } };
    std::string m_previousFolder;
};

TEST_F(BlitzTests, StartAndCloseButtonsStartTheClockAndOnlyStartTouchesTheMusic)
{
    UserDefaults::standardUserDefaults()->setBool(true, std::string(AudioManager::kMusicOnKey));
    for (const bool start : { true, false }) {
        SCOPED_TRACE(start ? "start" : "close");
        play({ "vase_1", "cup_2", "key_3" }, 5);
        auto popup = blitz()->startPopUp();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->view()->superview(), m_views->hogLayer().get());
        int started = 0;
        auto heard = manager()->scenes().signals().blitzStarted.connect([&] { ++started; });
        // Cleared after the play has started, so the comparison below sees only what the button
        // did to the music.
        music.clear();
        if (start)
            popup->startButtonPressed();
        else
            popup->closeButtonClicked();
        // Ends the connection before the local counter it refers to goes out of scope.
        heard.reset();
        EXPECT_EQ(started, 1);
        EXPECT_EQ(popup->view()->superview(), nullptr);
        EXPECT_EQ(music,
            start ? (std::vector<std::string> { "unmuted", "track RororevuDedizuvozar" })
                  : std::vector<std::string> {});
        manager()->hideHOGScene();
    }
    // With the music preference off, even the start button must leave the music alone.
    UserDefaults::standardUserDefaults()->setBool(false, std::string(AudioManager::kMusicOnKey));
    play({ "vase_1" }, 5);
    music.clear();
    blitz()->startPopUp()->startButtonPressed();
    EXPECT_TRUE(music.empty());
}

TEST_F(BlitzTests, TheClocksEndDuringAFlightBlocksTapsSavesSoonAndLetsTheFlightLand)
{
    play({ "vase_1", "cup_2", "key_3", "lamp_4", "rotor_5", "junk_6", "fan_7" }, 5);
    blitz()->startPopUp()->startButtonPressed();
    // Stops just short of the end: 61 ticks of 0.99 s make 60.39 s, so the find at 59.9 s is still
    // accepted and its flight is under way when the clock runs out.
    advance(59.9);
    const auto item = sceneModel()->itemsCurrentlySeeking()[0];
    auto flying = clip(item->objectName);
    ASSERT_NE(flying, nullptr);
    mode()->objectFoundInstance("name", flying, 60, 60);
    EXPECT_EQ(blitz()->objectFound, 1);
    advance(0.55); // the clock passes below 0 (61 ticks of 0.99 s) during the flight
    EXPECT_TRUE(UIHOGScene::sharedInstance()->disableSceneTouch);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "LevelUp"), 1);
    // The find goes straight to the mode, past the scene's touch block, so the unchanged count
    // shows that the mode itself refuses finds after the clock's end.
    findFirstListed();
    EXPECT_EQ(blitz()->objectFound, 1);
    EXPECT_FALSE(flying->isHidden());
    advance(0.1);
    // At 60.55 s the save has begun, about 0.16 s after the clock's end, while the clip is still
    // in flight; it lands by 60.95 s.
    EXPECT_EQ(savesStarted(), 1);
    EXPECT_FALSE(flying->isHidden());
    advance(0.4);
    EXPECT_TRUE(flying->isHidden());
    EXPECT_EQ(sounds.back(), "PanelFlip");
}

TEST_F(BlitzTests, TenFoundOfThirtyReachTheResultPanel)
{
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i)
        names.push_back("thing" + std::to_string(i) + "_" + std::to_string(i));
    play(names, 5);
    blitz()->startPopUp()->startButtonPressed();
    // Ten finds a second apart use about 10 s of the clock's 60, so the round ends only through
    // the signal below.
    for (int i = 0; i < 10; ++i) {
        findFirstListed();
        advance(1.0);
    }
    clockEnds();
    advance(0.1);
    ASSERT_EQ(savesStarted(), 1);
    // The panel opens on the save's answer, so the held action has to be completed before looking
    // for it.
    held("SceneProgressBlitzAction")->success(result(90, 15));
    auto panel = dynamic_cast<FinalScorePanelBlitz*>(m_views->isPopupVisible(FinalScorePanelBlitz::kClassName));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objFound, 10);
    // The total is the 30 items of the record, not the mission's limit of 6.
    EXPECT_EQ(panel->totalObjs, 30);
    EXPECT_EQ(panel->titleText->text(), "10 / 30");
    EXPECT_EQ(blitzMarksHidden, 1);
}

TEST_F(BlitzTests, OnlyTheRunningRoundHearsTheClock)
{
    play({ "vase_1", "cup_2" }, 5);
    std::weak_ptr<GamePlayInterface> first = mode();
    // The fixture's list shares ownership of the mode. Without this clear the weak pointer could
    // not expire, whatever the scene lets go of.
    played.clear();
    manager()->hideHOGScene();
    EXPECT_TRUE(first.expired());
    play({ "vase_1", "cup_2" }, 5);
    clockEnds();
    advance(0.1);
    // One save, not two: the first round no longer answers the signal. Start was not pressed in
    // the second round, yet the clock's end alone leads to a save.
    EXPECT_EQ(savesStarted(), 1);
}

TEST_F(BlitzTests, AClockEndAfterTheListEndedIsIgnored)
{
    play({ "vase_1", "cup_2" }, 5);
    blitz()->startPopUp()->startButtonPressed();
    findFirstListed();
    findFirstListed();
    advance(1.0);
    clockEnds();
    // A clock end that got through would block touches, as it does in the flight test.
    EXPECT_FALSE(UIHOGScene::sharedInstance()->disableSceneTouch);
    advance(1.0);
    EXPECT_EQ(savesStarted(), 1);
    clockEnds();
    advance(5.0);
    EXPECT_EQ(savesStarted(), 1);
    // One sound for the round, although three endings were signalled: the list's own and two from
    // the clock.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "LevelUp"), 1);
}

TEST_F(BlitzTests, TheResultPanelShowsCountsRewardsAndThankYouOutsideZhCn)
{
    struct Case {
        const char* folder;
        bool picture;
    };
    // zh_tw is here to show that the exception is for zh_cn alone and not for Chinese in general.
    for (const Case& c : { Case { "en_us/", true }, Case { "zh_tw/", true }, Case { "zh_cn/", false } }) {
        SCOPED_TRACE(c.folder);
        ProgramRegion::setLanguageFolder(c.folder);
        auto panel = openPanel(7, 10);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->titleText->text(), "7 / 10");
        EXPECT_EQ(panel->coinText->text(), "+90");
        EXPECT_EQ(panel->repText->text(), "+15");
        // Needed because a missing image would also differ from the thank-you picture and let the
        // zh_cn case pass.
        ASSERT_NE(panel->m_tk->image(), nullptr);
        // Outside zh_cn the thank-you picture replaces the layout's own (the zh_cn one).
        EXPECT_EQ(panel->m_tk->image() == Image::named(FinalScorePanelBlitz::kThankYouPicture), c.picture);
        panel->close();
    }
}

TEST_F(BlitzTests, PostsGoToTheMicroblogInZhCnAndToTheFirstBoardElsewhere)
{
    struct Case {
        const char* name;
        const char* folder;
        bool loggedIn;
        int microblogPosts;
        int facadePosts;
        bool loginAsked;
    };
    const Case cases[] = {
        { "zh_cn logged in", "zh_cn/", true, 1, 0, false },
        { "zh_cn logged out", "zh_cn/", false, 0, 0, true },
        { "en_us logged in", "en_us/", true, 0, 1, false },
        { "en_us logged out", "en_us/", false, 0, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRegion::setLanguageFolder(c.folder);
        MicroblogClient::sharedInstance()->clear();
        MicroblogClient::sharedInstance()->setLoggedIn(c.loggedIn);
        // Both services get the same login state, so the post counts show which one the folder
        // selected.
        m_facade->loggedIn = c.loggedIn;
        m_facade->posts.clear();
        RecordedSocialPopUp::opened().clear();
        events.clear();
        auto panel = openPanel(7, 10);
        // The scene name becomes part of the picture path: "fx_scene" gives
        // "Scenes/thumbnails/fx_scene.jpg".
        manager()->currentSceneName = "fx_scene";
        panel->viralTellFriendsButtonPressed();
        const auto& blog = MicroblogClient::sharedInstance()->posts();
        ASSERT_EQ(static_cast<int>(blog.size()), c.microblogPosts);
        ASSERT_EQ(static_cast<int>(m_facade->posts.size()), c.facadePosts);
        if (!blog.empty()) {
            EXPECT_EQ(blog[0].text, "Found 7 of 10! https://t.example/ts");
            EXPECT_EQ(blog[0].pictureURL, "Scenes/thumbnails/fx_scene.jpg");
        }
        if (!m_facade->posts.empty()) {
            EXPECT_EQ(m_facade->posts[0].linkBody, "Found 7 of 10!");
            EXPECT_EQ(m_facade->posts[0].board, Value("wall-1"));
            // Requests are not cleared between cases, so the last entry is the one that belongs to
            // this press.
            EXPECT_EQ(m_facade->asked.back(), (std::pair<int, int>(1, 1)));
            EXPECT_EQ(events, (std::vector<std::string> { "FinalScoreBlitz/viral_message" }));
        }
        ASSERT_EQ(RecordedSocialPopUp::opened().size(), c.loginAsked ? 1u : 0u);
        if (c.loginAsked) {
            EXPECT_EQ(RecordedSocialPopUp::opened()[0]["index"].asInt(), 4);
            // Asking for a login leaves the result panel open beneath, while a completed post
            // closes it.
            EXPECT_NE(m_views->isPopupVisible(FinalScorePanelBlitz::kClassName), nullptr);
        } else {
            EXPECT_EQ(m_views->isPopupVisible(FinalScorePanelBlitz::kClassName), nullptr);
        }
        // Closes whatever this case left open, so the next one does not find an old panel or
        // pop-up.
        if (auto open = m_views->isPopupVisible(FinalScorePanelBlitz::kClassName))
            open->close();
        if (auto open = m_views->isPopupVisible(names::kSocialPopUp))
            open->close();
    }
}

} // namespace
} // namespace tessaly::test
