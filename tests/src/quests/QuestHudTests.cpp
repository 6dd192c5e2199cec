// The quest icons, their tap-me banners, the taps and the bouncing arrows.
#include "QuestHudFixture.h"

#include "quests/QuestPopupData.h"
#include "quests/QuestRegistration.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/Utils.h"
#include "server/vo/CrystalStoryVO.h"
#include "shell/effects/UILabelStroke.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "foundation/StringUtils.h"
#include "quests/QuestReminderPopUp.h"
#include "quests/QuestRewardPopUp.h"

namespace tessaly::test {
namespace {

// Drives the quest HUD on a test clock: addQuest fills the quest manager, showIcons rebuilds the
// icon controllers from it, and the tests then read those controllers by position. Since a rebuild
// follows the manager's current quests, icon(i) is fetched anew after showIcons, and a quest
// changed in the manager shows up only after it. Side effects are read from the fixture's records:
// requested pictures, played sounds, opened popups and server calls that stay held until a test
// answers them. Time passes only through advance, so the animation checks sit just before or just
// after the turns of a move.
class QuestHudTest : public QuestHudFixture {
protected:
    std::vector<std::string> iconIds() const
    {
        // The ids keep the order of the controller array, so comparing the result checks the
        // sorting and the selection together.
        std::vector<std::string> ids;
        for (const auto& icon : hud()->questViewControllerArray)
            ids.push_back(icon->questObject->questId);
        return ids;
    }
    // at() throws when there is no such icon, so a column that came out too short fails the test
    // instead of reading past the array.
    std::shared_ptr<QuestUIViewController> icon(std::size_t i) const { return hud()->questViewControllerArray.at(i); }
    // Taps the icon button of the icon showing the quest.
    void tapIcon(const std::string& qid)
    {
        // The event goes straight to the button, so neither screen position nor anything lying
        // over the icon matters. A quest without an icon gets no tap and no error; the test
        // notices only through what it expects afterwards.
        for (const auto& i : hud()->questViewControllerArray)
            if (i->questObject->questId == qid)
                i->iconButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    }
    static std::string bannerKey(const QuestUIViewController& i)
    {
        // The key is what follows the last ".a" of the text: a text ending in ".a2" gives "2". The
        // text must contain ".a" for the result to mean anything.
        const std::string& text = i.bannerText();
        return text.substr(text.rfind(".a") + 2);
    }
    bool bannerOnScreen(std::size_t i) const
    {
        // Both conditions are needed: a banner joins the layer only for a run, and during a run it
        // can still be hidden by a popup or by the visibility switch.
        auto b = icon(i)->tapMeButton;
        return b->superview() && !b->isHidden();
    }
};

TEST_F(QuestHudTest, IconsStandInAColumnOfThreeRegularQuestsThenOneCrystalQuest)
{
    // A quest counts as a crystal quest when its stid matches a time crystal the missions model
    // holds, so the model must know 105 before the icons are built.
    auto crystal = std::make_shared<CrystalStoryVO>();
    crystal->m_stid = 105;
    missions()->setM_timeCrystals(std::vector<std::shared_ptr<CrystalStoryVO>> { crystal });
    for (const auto& [qid, priority] : std::vector<std::pair<std::string, std::string>> {
             { "1", "5" }, { "2", "1" }, { "3", "4" }, { "4", "2" }, { "5", "3" } })
        addQuest(qid, priority);
    addQuest("6", "2")->stid = "105";
    addQuest("7", "1")->stid = "105";
    showIcons();
    // By priority the regular quests run 2, 4, 5, 3, 1 and the first three get icons. Of the
    // crystal quests 7 (priority 1) comes before 6 (priority 2), and only the first is shown,
    // below the regular ones.
    EXPECT_EQ(iconIds(), (std::vector<std::string> { "2", "4", "5", "7" }));
    // The column starts at y 100 and each place is 90 further down: 100 + 3 * 90 = 370 for the
    // crystal quest.
    const double ys[] = { 100, 190, 280, 370 };
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(icon(i)->anchor().y, ys[i]) << i;

    // Only crystal quests: the first stands at the top.
    manager()->questsDictionary.clear();
    // The crystal quest has no place of its own: with no regular quest before it, it moves up from
    // 370 to 100.
    addQuest("6", "2")->stid = "105";
    showIcons();
    ASSERT_EQ(iconIds(), (std::vector<std::string> { "6" }));
    EXPECT_EQ(icon(0)->anchor().y, 100);
    EXPECT_EQ(icon(0)->iconButton->superview(), gardenLayer());
}

TEST_F(QuestHudTest, TheQuestManagersRefreshReachesTheIconsAndItsConclusionsDirectly)
{
    // With the HUD as the manager's listener, refreashQuests alone rebuilds the icons and starts
    // the conclusion; showIcons is not called in this test.
    manager()->setListener(hud());
    addQuest("1", "2");
    addQuest("2", "1");
    addQuest("3", "3", QuestObject::kStateComplete, true, true)->outroDialogues = "done";
    manager()->refreashQuests();
    // Quest 3 is complete and about to conclude, yet it still has its icon, in its priority place
    // after 2 and 1.
    EXPECT_EQ(iconIds(), (std::vector<std::string> { "2", "1", "3" }));
    EXPECT_TRUE(hud()->isOutroDialogueShownNow) << "the finished automatic quest concludes";

    // While a conclusion is on screen the next one waits.
    addQuest("4", "4", QuestObject::kStateComplete, true, true)->outroDialogues = "done";
    manager()->refreashQuests();
    // The entry left in the queue is the conclusion held back; it is not dropped because another
    // one is on screen.
    EXPECT_EQ(manager()->questCompletedArray.size(), 1u);
}

TEST_F(QuestHudTest, EachIconShowsThePictureOfItsQuestsState)
{
    addQuest("1", "1", QuestObject::kStateNew);
    addQuest("2", "2", QuestObject::kStateComplete, true);
    addQuest("3", "3", QuestObject::kStateStarted);
    showIcons();
    // A new and a complete quest both ask for the picture ending in _1 and differ by the check
    // mark; a started one asks for _2 and has no check mark.
    const struct {
        const char* url;
        bool check;
    } expected[] = { { "img/QuestIcons/q1_1.png", false }, { "img/QuestIcons/q2_1.png", true },
        { "img/QuestIcons/q3_2.png", false } };
    ASSERT_EQ(pictures.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pictures[i]->UrlString, expected[i].url) << i;
        EXPECT_EQ(icon(i)->checkImageView != nullptr, expected[i].check) << i;
        EXPECT_EQ(icon(i)->iconPicture(), "build.png") << "the placeholder until the picture arrives";
    }
    // The check mark of the icon anchored at (0, 190).
    EXPECT_EQ(icon(1)->checkImageView->frame().origin, (Point { 45, 250 }));
    // The size is read from the picture file, so the check follows the artwork instead of a number
    // written here.
    EXPECT_EQ(icon(1)->checkImageView->frame().size, Image::namedUncached("check1.png")->size());
    // Only the second quest's request is answered, which replaces the placeholder of that icon and
    // ends its wait.
    ASSERT_TRUE(deliverPicture("img/QuestIcons/q2_1.png"));
    EXPECT_EQ(icon(1)->iconPicture(), "q2_1.png");
    EXPECT_FALSE(icon(1)->iconImageCallback) << "the request is let go once answered";
}

TEST_F(QuestHudTest, IconAndBannerFramesFollowThePlaceholderAndTheDevice)
{
    // Both sizes have to be read here: once the resource folders are changed further down,
    // build.png is no longer found.
    const Size build = Image::namedUncached("build.png")->size();
    const Size banner = Image::namedUncached("tap_me_bg.png")->size();
    // The setting must be changed before the controller lays out its views, so each device gets a
    // controller of its own.
    for (bool pad : { true, false }) {
        ProgramSettings::setIsPadDevice(pad);
        auto i = std::make_shared<QuestUIViewController>(views, nullptr);
        i->initViewPosition({ 0, 190 });
        // The button stands 30 right of and 30 below the anchor, so (0, 190) gives (30, 220), and
        // the placeholder is drawn at 0.8 of its size.
        EXPECT_EQ(i->iconButton->frame(), (Rect { 30, 220, 0.8 * build.width, 0.8 * build.height }));
        // The banner begins 5 before the button's right edge (25 against 30 plus the scaled
        // width). On a pad it takes its picture's size and stands 43 below the anchor; otherwise
        // it is a fixed 199 by 83, 39 below.
        const Rect expected = pad ? Rect { 25 + 0.8 * build.width, 233, banner.width, banner.height }
                                  : Rect { 25 + 0.8 * build.width, 229, 199, 83 };
        EXPECT_EQ(i->tapMeButton->frame(), expected) << pad;
        EXPECT_EQ(i->tapMeText->frame(), pad ? (Rect { 33, 22, 105, 30 }) : (Rect { 38, 26, 130, 35 }));
        EXPECT_EQ(i->tapMeText->font().size(), pad ? 16 : 22);
        EXPECT_EQ(i->iconButton->superview(), gardenLayer());
        EXPECT_FALSE(i->tapMeButton->superview()) << "the banner joins the layer only for a run";
    }
    // Without the placeholder picture the button has no size and the banner starts at x + 25.
    ResourcePaths::setFolders({ TESSALY_RESOURCES_DIR });
    // A missing placeholder must not stop the layout: a width of 0 goes through the same sums, 25
    // + 0.8 * 0 = 25 for the banner.
    auto bare = std::make_shared<QuestUIViewController>(views, nullptr);
    bare->initViewPosition({ 0, 100 });
    EXPECT_EQ(bare->iconButton->frame(), (Rect { 30, 130, 0, 0 }));
    EXPECT_EQ(bare->tapMeButton->frame().origin.x, 25);
}

TEST_F(QuestHudTest, TheEntrySlidesInOncePerRunAndNeighbourGardensHideTheIcons)
{
    addQuest("1", "1");
    showIcons();
    // The resting centre: the button's left edge at 30 plus half its width. All positions below
    // are measured against it.
    const double home = 30 + icon(0)->iconButton->frame().size.width / 2;
    // No time has passed yet: the centre already reads the target of the first move, 200 to the
    // left and then 250 to the right, which is 50 past home.
    EXPECT_NEAR(icon(0)->iconButton->center().x, home + 50, 0.01) << "from 200 to the left, 250 to the right";
    // The first move takes 0.2 s, so 0.21 s is just enough for the move back to have begun and the
    // centre to read home. The next 0.21 s lets that one end as well.
    advance(0.21);
    EXPECT_NEAR(icon(0)->iconButton->center().x, home, 0.01) << "then 50 back";
    advance(0.21);
    EXPECT_NEAR(icon(0)->iconButton->center().x, home, 0.01);
    EXPECT_TRUE(hud()->iconsAnimated());

    // iconsAnimated is set by now, so the rebuilt icons stand at home at once instead of sliding
    // in again.
    showIcons();
    EXPECT_NEAR(icon(0)->iconButton->center().x, home, 0.01) << "no second entry in a run";

    // With another owner the garden is a neighbour's. The icons are still built, only hidden, so
    // switching the visibility on is enough to show them without a rebuild.
    ownership = 60002;
    showIcons();
    EXPECT_TRUE(icon(0)->iconButton->isHidden()) << "a neighbour's garden rebuilds the icons hidden";
    hud()->setQuestIconsVisibility(true);
    EXPECT_FALSE(icon(0)->iconButton->isHidden());
}

TEST_F(QuestHudTest, APictureForAnEarlierRequestOrAGoneIconIsDropped)
{
    addQuest("1", "1");
    showIcons();
    // The request holds its listener weakly. Locking it here keeps the listener alive after the
    // icon lets it go, so the test can still deliver the outdated answer.
    auto first = pictures.back();
    auto firstListener = first->delegate.lock();
    ASSERT_TRUE(firstListener);
    // A second request replaces the first: the icon detaches from the earlier one and waits only
    // for the new picture.
    icon(0)->updateQuestIcon("other.png");
    EXPECT_TRUE(first->delegate.expired()) << "the earlier request was detached";
    // The earlier answer still reaches the icon: it is not the request the icon waits for.
    firstListener->getImage(Image::namedUncached("check1.png"));
    EXPECT_EQ(icon(0)->iconPicture(), "build.png");
    ASSERT_TRUE(icon(0)->iconImageCallback) << "the current request stays";

    // A late answer after the icon went finds nobody.
    auto current = pictures.back()->delegate.lock();
    ASSERT_TRUE(current);
    // Emptying the dictionary and rebuilding removes the icon while its request is still open;
    // current keeps the listener callable past that point.
    manager()->questsDictionary.clear();
    showIcons();
    EXPECT_TRUE(hud()->questViewControllerArray.empty());
    // The answer must neither reach the removed icon nor put a view back on the garden layer.
    current->getImage(Image::namedUncached("check1.png"));
    EXPECT_EQ(gardenLayer()->subviews().size(), 0u);
}

TEST_F(QuestHudTest, BannerTextsFollowTheFirstTapAndTheQuestsState)
{
    // Each state has its own text: new 2, started 3, complete 4. An opened quest has no text, so
    // its banner stays hidden even when a run is started.
    const struct {
        int state;
        const char* key; // "" hidden
    } rows[] = { { QuestObject::kStateNew, "2" }, { QuestObject::kStateStarted, "3" },
        { QuestObject::kStateComplete, "4" }, { QuestObject::kStateOpened, "" } };
    auto q = addQuest("1", "1");
    showIcons();
    EXPECT_EQ(bannerKey(*icon(0)), "1") << "before any tap";
    // This flag moves the banners from the general text, key 1, to the text of the quest's state.
    // It is set by hand here; a tap or the end of the banner cycle sets it too.
    hud()->anyQuestTappedOnce = true;
    for (const auto& row : rows) {
        q->state = row.state;
        // The changed state is read through a rebuild and a new run; icon(0) is fetched again
        // because the rebuild follows the quest's new state.
        showIcons();
        icon(0)->startTapMeBanner();
        // An empty key has the terminating zero as its first character, which picks the hidden
        // branch.
        if (*row.key) {
            EXPECT_EQ(bannerKey(*icon(0)), row.key) << row.state;
            EXPECT_FALSE(icon(0)->tapMeButton->isHidden()) << row.state;
        } else {
            EXPECT_TRUE(icon(0)->tapMeButton->isHidden()) << row.state;
        }
    }
}

TEST_F(QuestHudTest, TwoIconsPlayTheirBannersTwiceTenSecondsApartThenTheCycleEnds)
{
    addQuest("1", "1");
    addQuest("2", "2");
    showIcons();
    // Second by second: which banners are out (a run lasts 8 s: five bounces of 1.6 s).
    EXPECT_TRUE(bannerOnScreen(0));
    EXPECT_FALSE(bannerOnScreen(1));
    // The first run ends at 8 s and the next starts at 10 s, so at 9 s the layer is free of
    // banners.
    advance(9);
    EXPECT_FALSE(bannerOnScreen(0)) << "the run ended";
    advance(1);
    EXPECT_TRUE(bannerOnScreen(0)) << "10 s: the first again";
    // The index already points to the second icon while the first plays its second run: it names
    // the banner whose turn is next.
    EXPECT_EQ(hud()->bannerIndex(), 1);
    advance(10);
    EXPECT_TRUE(bannerOnScreen(1)) << "20 s: the second";
    EXPECT_FALSE(hud()->anyQuestTappedOnce);
    advance(10);
    EXPECT_TRUE(bannerOnScreen(1)) << "30 s: the second again";
    // The timer goes when the last run starts, not when it ends: the second banner is still out
    // while the cycle already counts as over.
    EXPECT_FALSE(hud()->timer) << "the cycle ended";
    EXPECT_TRUE(hud()->anyQuestTappedOnce);
    // The last run began at 30 s and ends at 38 s, and with the timer gone no other follows by 50
    // s.
    advance(20);
    EXPECT_FALSE(bannerOnScreen(0));
    EXPECT_FALSE(bannerOnScreen(1));
    // Later rebuilds read the states' texts.
    showIcons();
    icon(0)->startTapMeBanner();
    // The quest is still new, so its text is key 2. Before the cycle ended it would have been key
    // 1.
    EXPECT_EQ(bannerKey(*icon(0)), "2");
}

TEST_F(QuestHudTest, ABannerRunBouncesFiveTimesAndLeavesTheLayer)
{
    addQuest("1", "1");
    showIcons();
    hud()->setTapMeBannerVisibility(true);
    auto banner = icon(0)->tapMeButton;
    // The banner's resting centre: its left edge plus half the width of its picture. That holds
    // for the pad layout, where the banner takes the picture's size.
    const double rest = 25 + 0.8 * Image::namedUncached("build.png")->size().width
        + Image::namedUncached("tap_me_bg.png")->size().width / 2;
    EXPECT_EQ(banner->center().x, rest + 50) << "the rebuild started the first run: out by 50";
    // Out after 0.2 s for 0.2 s, back after 1.0 s for 0.2 s: 1.6 s a bounce.
    const struct {
        double at;
        int bounces;
    } marks[] = { { 0.3, 0 }, { 1.5, 0 }, { 1.7, 1 }, { 3.3, 2 }, { 4.9, 3 }, { 6.5, 4 } };
    // The marks are times since the start of the run, while advance takes a span, so each step
    // moves by the difference: from 0.3 to 1.5 it advances 1.2. From the third mark on they lie
    // 0.1 s past the end of a bounce, as 1.7 does after 1.6.
    double now = 0;
    for (const auto& m : marks) {
        advance(m.at - now);
        now = m.at;
        EXPECT_EQ(icon(0)->bounceCount, m.bounces) << m.at;
        EXPECT_EQ(banner->superview(), gardenLayer()) << m.at;
    }
    // Five bounces of 1.6 s end at 8.0 s. The count then goes back to 0 instead of staying at 5,
    // so the next run has its full number of bounces.
    advance(8.1 - now);
    EXPECT_EQ(icon(0)->bounceCount, 0);
    EXPECT_EQ(banner->alpha(), 0);
    EXPECT_FALSE(banner->superview());
    EXPECT_NEAR(banner->center().x, rest, 0.01);
    // The next run fades in from 0.
    icon(0)->startTapMeBanner();
    EXPECT_EQ(banner->superview(), gardenLayer());
    // The alpha reads the target of the fade as soon as it starts, so 1 here does not mean that
    // the banner is fully visible yet.
    EXPECT_EQ(banner->alpha(), 1);
}

// A banner nobody sees ends its run at the next turn of its bounce instead of moving unseen for
// the rest of its eight seconds: each of its moves would wake the resting garden's frames. It
// goes back in place, so the next run starts where the first one did.
TEST_F(QuestHudTest, ABannerHiddenOrTakenOffTheLayerStopsBouncing)
{
    const struct {
        const char* name;
        std::function<void()> hide;
    } rows[] = {
        { "the banners switched off", [] { hud()->setTapMeBannerVisibility(false); } },
        { "a popup over the garden",
            [this] { views->showPopup(QuestRewardPopUp::kClassName, nullptr, Value::dictionary()); } },
        { "taken off the layer", [this] { icon(0)->removeViews(); } },
    };
    // Does nothing when no reward popup is open, so it can run for every row, also for those that
    // hid the banner in another way.
    auto closeReward = [this] {
        if (auto popup = views->getPopupIfOpen(QuestRewardPopUp::kClassName))
            popup->close();
    };
    const double rest = 25 + 0.8 * Image::namedUncached("build.png")->size().width
        + Image::namedUncached("tap_me_bg.png")->size().width / 2;
    for (const auto& row : rows) {
        // The run moves out between 0.2 and 0.4 s and back between 1.4 and 1.6 s, so both times
        // fall in the middle of a move, one in each direction.
        for (double hiddenAt : { 0.3, 1.5 }) { // the banner out, then back in
            const std::string name = std::string(row.name) + " at " + std::to_string(hiddenAt) + " s";
            closeReward();
            addQuest("1", "1");
            hud()->setTapMeBannerVisibility(true);
            showIcons();
            // Holding the controller and its banner keeps both usable whatever happens to the icon
            // array or to the layer.
            auto keep = icon(0);
            auto banner = keep->tapMeButton;
            advance(hiddenAt);
            row.hide();
            // This reaches 1.8 s or 3.0 s of the run. Either way the bounce in which the banner
            // was hidden, over at 1.6 s, has come to its end.
            advance(1.5);
            // The count is taken once the banner should be at rest. Six more seconds would hold
            // several bounces, and a single unseen move in them would raise it.
            const std::uint64_t changes = banner->changeCount();
            EXPECT_FALSE(banner->hasRunningAnimations()) << name;
            advance(6);
            EXPECT_EQ(banner->changeCount(), changes) << name << ": it still moves";
            EXPECT_FALSE(banner->superview()) << name;
            EXPECT_EQ(keep->bounceCount, 0) << name;
            EXPECT_NEAR(banner->center().x, rest, 0.01) << name;
            // Shown again, the next run starts in place.
            closeReward();
            // The popup must be closed and the banners switched on before the run starts, or the
            // run would be held back again.
            hud()->setTapMeBannerVisibility(true);
            keep->startTapMeBanner();
            EXPECT_NEAR(banner->center().x, rest + 50, 0.01) << name;
            EXPECT_EQ(banner->superview(), gardenLayer()) << name;
        }
    }
}

TEST_F(QuestHudTest, HiddenBannersHideTheGardenArrowUnlessShownInNormalMode)
{
    addQuest("1", "1");
    showIcons();
    // Four repeats keep the arrow there for 4 s, and since the clock does not move in this test,
    // it is still on the layer for the checks below.
    hud()->animateArrowBy({ 270, 630 }, 2, 4, gardenLayer(), QuestUIManager::kGardenArrowTag);
    View* arrow = tagged(gardenLayer(), QuestUIManager::kGardenArrowTag);
    ASSERT_TRUE(arrow);
    hud()->setTapMeBannerVisibility(true);
    EXPECT_FALSE(arrow->isHidden()) << "shown in normal mode: left alone";
    EXPECT_FALSE(icon(0)->tapMeButton->isHidden());
    hud()->setTapMeBannerVisibility(false);
    EXPECT_TRUE(arrow->isHidden());
    EXPECT_TRUE(icon(0)->tapMeButton->isHidden());
    // Shown again by hand, so that the hiding checked next can only come from the call made
    // outside normal mode.
    arrow->setHidden(false);
    mode = 3;
    hud()->setTapMeBannerVisibility(true);
    EXPECT_TRUE(arrow->isHidden()) << "shown outside normal mode: hidden";
}

// A popup over the garden would cut a banner at its edge: the banners hide while one stands on the
// screen, also when a banner's run starts meanwhile, and come back when the last one closes.
TEST_F(QuestHudTest, APopupOverTheGardenHidesTheBannersUntilItCloses)
{
    addQuest("1", "1");
    showIcons();
    hud()->setTapMeBannerVisibility(true);
    // Starts the cycle that picks a banner and runs it, unlike startTapMeBanner, which runs the
    // banner of one given icon.
    hud()->startTapMeBannerAnimation();
    ASSERT_TRUE(bannerOnScreen(0));
    auto popup = views->showPopup(QuestRewardPopUp::kClassName, nullptr, Value::dictionary());
    ASSERT_TRUE(popup);
    EXPECT_FALSE(bannerOnScreen(0)) << "a banner under the popup";
    hud()->startTapMeBannerAnimation();
    EXPECT_FALSE(bannerOnScreen(0)) << "a banner's run under the popup";
    // The wish to show the banners is kept apart from the popup's hold on them: under the popup
    // this call changes nothing on screen, and the close then acts on the wish.
    hud()->setTapMeBannerVisibility(true);
    EXPECT_FALSE(bannerOnScreen(0)) << "wanted again under the popup";
    popup->close();
    EXPECT_TRUE(bannerOnScreen(0));
    hud()->setTapMeBannerVisibility(false);
    views->showPopup(QuestRewardPopUp::kClassName, nullptr, Value::dictionary())->close();
    EXPECT_FALSE(bannerOnScreen(0)) << "a closing popup leaves an unwanted banner hidden";
}

TEST_F(QuestHudTest, TapsOpenWhatTheQuestsStateCallsFor)
{
    // A complete quest that is not automatic concludes on a tap; an automatic one gets only its
    // reminder, since the refresh starts its conclusion. A new quest goes from 1000 to 1001
    // (opened) whether or not it has an introduction; the other states stay as they are.
    const struct {
        const char* name;
        int state;
        bool complete, automatic;
        const char* intro;
        const char* opens; // "reminder", "intro", "outro"
        int stateAfter;
    } rows[] = {
        { "complete, not automatic", QuestObject::kStateComplete, true, false, "", "outro", 3000 },
        { "complete, automatic", QuestObject::kStateComplete, true, true, "", "reminder", 3000 },
        { "in progress", QuestObject::kStateStarted, false, false, "", "reminder", 2000 },
        { "new with an introduction", QuestObject::kStateNew, false, false, "a###b", "intro", 1001 },
        { "new without one", QuestObject::kStateNew, false, false, "", "reminder", 1001 },
    };
    for (const auto& row : rows) {
        // The rows share one HUD, so whatever a tap leaves behind is cleared first: the quest, the
        // reminder, the conversation object, the conclusion flag and the sounds. A flag left on by
        // the first row would make the next tap open nothing.
        manager()->questsDictionary.clear();
        views->closePopup(QuestReminderPopUp::kClassName);
        QuestSession::release(questSession().objects().conversation);
        hud()->isOutroDialogueShownNow = false;
        sounds.clear();
        auto q = addQuest("1", "1", row.state, row.complete, row.automatic);
        q->introDialogues = row.intro;
        q->outroDialogues = "done";
        showIcons();
        // Drops the requests made by showIcons, so that any picture counted after the tap was
        // asked for by the tap.
        forgetPictureRequests();
        tapIcon("1");
        ASSERT_FALSE(sounds.empty()) << row.name;
        EXPECT_EQ(sounds.front(), "ButtonClickYes") << row.name;
        EXPECT_TRUE(hud()->anyQuestTappedOnce);
        EXPECT_FALSE(hud()->timer) << row.name;
        EXPECT_FALSE(hud()->tapMeBannerShouldShow) << row.name;
        auto dialogue = CharacterConversationController::getInstance();
        const bool reminderOpen = views->getPopupIfOpen(QuestReminderPopUp::kClassName) != nullptr;
        const bool dialogueOpen = dialogue->view()->superview() == gardenLayer();
        EXPECT_EQ(reminderOpen, std::string(row.opens) == "reminder") << row.name;
        EXPECT_EQ(dialogueOpen, std::string(row.opens) != "reminder") << row.name;
        if (dialogueOpen) {
            // 10000 marks an introduction and 10001 a conclusion; viewClosed gets the same numbers
            // and chooses its next step by them.
            EXPECT_EQ(dialogue->questType, std::string(row.opens) == "intro" ? 10000 : 10001) << row.name;
        }
        EXPECT_EQ(hud()->isOutroDialogueShownNow, std::string(row.opens) == "outro") << row.name;
        EXPECT_EQ(q->state, row.stateAfter) << row.name;
        // Opening a new quest also changes its icon: the picture ending in _2 is requested at
        // once, without a rebuild.
        if (row.state == QuestObject::kStateNew) {
            ASSERT_EQ(pictures.size(), 1u) << row.name;
            EXPECT_EQ(pictures[0]->UrlString, "img/QuestIcons/q1_2.png") << row.name;
        }
        // A dialogue left on the garden layer would still be there when the next row looks at it.
        dialogue->view()->removeFromSuperview();
        views->closePopup(QuestReminderPopUp::kClassName);
    }
}

TEST_F(QuestHudTest, TheIconsDialogueAndPopupsStayOnTheViewManagerTheyWereGiven)
{
    // A second view manager becomes the shell's: the HUD keeps drawing, sounding and opening on
    // its own session's.
    auto other = std::make_shared<ViewManager>();
    // The second manager can open the quest popups as well, so one sent to it by mistake would
    // really open there and be found.
    registerQuestPopups(*other, links());
    std::vector<std::string> otherSounds;
    ViewManager::Hooks hooks;
    hooks.playSound = [&otherSounds](const std::string& sound) { otherSounds.push_back(sound); };
    other->setHooks(hooks);
    auto otherWindow = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
    other->setRootView(*otherWindow);
    // From here to the end of the test the shell's view manager is the other one. Code that looked
    // it up there, instead of keeping the one it was given, would draw on the wrong layer.
    ShellSession shell({ .viewManager = other });

    addQuest("1", "1", QuestObject::kStateStarted);
    auto q = addQuest("2", "2");
    q->introDialogues = "a###b";
    showIcons();
    EXPECT_EQ(icon(0)->iconButton->superview(), gardenLayer());
    tapIcon("1");
    EXPECT_NE(views->getPopupIfOpen(QuestReminderPopUp::kClassName), nullptr);
    EXPECT_EQ(other->getPopupIfOpen(QuestReminderPopUp::kClassName), nullptr);
    views->closePopup(QuestReminderPopUp::kClassName);
    tapIcon("2");
    EXPECT_EQ(CharacterConversationController::getInstance()->view()->superview(), gardenLayer());
    EXPECT_FALSE(sounds.empty());
    EXPECT_TRUE(otherSounds.empty());
    EXPECT_TRUE(other->isoLayer()->subviews().empty()) << "nothing on the other garden layer";
}

TEST_F(QuestHudTest, ATapDuringAConclusionOpensNothingAndPlaysNoSound)
{
    addQuest("1", "1", QuestObject::kStateStarted);
    showIcons();
    // Only the flag is set, with no dialogue on screen: it alone stops the tap from opening
    // anything. The tap still counts as one, so the banners give way as after any other.
    hud()->isOutroDialogueShownNow = true;
    tapIcon("1");
    EXPECT_TRUE(sounds.empty());
    EXPECT_FALSE(views->getPopupIfOpen(QuestReminderPopUp::kClassName));
    EXPECT_TRUE(hud()->anyQuestTappedOnce);
    EXPECT_FALSE(hud()->tapMeBannerShouldShow);
}

TEST_F(QuestHudTest, DialogueClosingsLeadOnToTheReminderOrTheCollection)
{
    auto q = addQuest("1", "1", QuestObject::kStateComplete, true, true);
    // With a start time of 0 the collect skips the server and goes straight to the reward, which
    // lets this test follow the steps without answering a call.
    q->startTime = 0;
    // The dialogue's closing is reported by hand. After 10000, the introduction, the reminder
    // opens; after 10001, the conclusion, the flag is cleared and the quest is collected.
    hud()->viewClosed(QuestPopupData::forQuest(q), 10000);
    EXPECT_TRUE(views->getPopupIfOpen(QuestReminderPopUp::kClassName));
    hud()->isOutroDialogueShownNow = true;
    hud()->viewClosed(QuestPopupData::forQuest(q), 10001);
    EXPECT_FALSE(hud()->isOutroDialogueShownNow);
    ASSERT_EQ(popups.size(), 1u) << "start time 0: the reward at once, no call";
    // rfind with position 0 looks only at the start, so this asks whether the record begins with
    // the popup's class name.
    EXPECT_EQ(popups[0].rfind(QuestRewardPopUp::kClassName, 0), 0u);
    EXPECT_EQ(heldCount("quest.collect"), 0u);
    // A quest that is not automatic is collected as well when its conclusion ends, or at once
    // when it has none: a finished quest is paid once its conclusion has been read.
    views->getPopupIfOpen(QuestRewardPopUp::kClassName)->close();
    q->autoComplete = false;
    hud()->viewClosed(QuestPopupData::forQuest(q), 10001);
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[1].rfind(QuestRewardPopUp::kClassName, 0), 0u);
    views->getPopupIfOpen(QuestRewardPopUp::kClassName)->close();
    // Without conclusion text there is no dialogue whose closing could lead on, so
    // showOutroDialogues has to collect by itself and must leave the flag off.
    q->outroDialogues = "";
    hud()->showOutroDialogues(q);
    EXPECT_FALSE(hud()->isOutroDialogueShownNow);
    EXPECT_EQ(popups.size(), 3u);
    EXPECT_EQ(heldCount("quest.collect"), 0u);
}

TEST_F(QuestHudTest, CollectingCallsTheServerThenShowsTheRewardAndItsCloseRemovesTheQuest)
{
    auto q = addQuest("7", "1", QuestObject::kStateComplete, true, true);
    hud()->questCollectServiceCall(q);
    auto call = heldCall("quest.collect");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->arguments(), Value::array({ Value("u7"), Value("7") }));
    EXPECT_TRUE(popups.empty());
    // The quest manager drops the quest meanwhile: the collect still has it.
    manager()->questsDictionary.clear();
    // The answer arrives when the manager no longer has quest 7, so the collect has to keep the
    // quest itself to show the reward.
    answer(call, { { "dataVO", Value::dictionary({ { "status", "ok" } }) } });
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(hud()->currentRewardQuestObject, q);
    EXPECT_EQ(hud()->collectsPending(), 0u);

    // Quest 7 is put back so that closing the reward has something to remove; quest 8 shows that
    // the others stay.
    addQuest("7", "1", QuestObject::kStateComplete, true, true);
    addQuest("8", "2");
    // Switched off first, so that the flag found on below was set by closing the reward.
    hud()->setTapMeBannerVisibility(false);
    const int rebuilds = display->iconRebuilds;
    views->getPopupIfOpen(QuestRewardPopUp::kClassName)->close();
    EXPECT_FALSE(held("7")) << "closing the reward removes its quest";
    EXPECT_TRUE(held("8"));
    EXPECT_TRUE(hud()->tapMeBannerShouldShow);
    EXPECT_EQ(display->iconRebuilds, rebuilds + 1) << "and refreshes";

    // A failed collect opens nothing.
    auto r = addQuest("9", "1", QuestObject::kStateComplete, true, true);
    hud()->questCollectServiceCall(r);
    // A failed call must leave the pending list too; otherwise the count would stay at 1 with no
    // answer left to lower it.
    answerError(heldCall("quest.collect"), 1, "ignore");
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_EQ(hud()->collectsPending(), 0u);
}

TEST_F(QuestHudTest, ArrowsPointByDirectionAndGoWhenTheyStop)
{
    // Angles are in radians, and the offset is the 10 points the arrow moves from its given point.
    // A direction outside 1 to 4 still draws the arrow, unturned and standing still.
    const struct {
        int direction;
        double angle;
        Point offset;
    } rows[] = { { 1, -1.5708, { 0, -10 } }, { 2, 1.5708, { 0, 10 } }, { 3, 3.1416, { 10, 0 } }, { 4, 0, { -10, 0 } },
        { 7, 0, { 0, 0 } } };
    for (const auto& row : rows) {
        hud()->animateArrowBy({ 300, 400 }, row.direction, 2, gardenLayer(), QuestUIManager::kGardenArrowTag);
        View* arrow = tagged(gardenLayer(), QuestUIManager::kGardenArrowTag);
        ASSERT_TRUE(arrow) << row.direction;
        // For a rotation the transform's a and b are the cosine and sine of the angle: direction 1
        // gives about 0 and -1. The tolerance covers the rounded angles of the table.
        EXPECT_NEAR(arrow->transform().a, std::cos(row.angle), 1e-4) << row.direction;
        EXPECT_NEAR(arrow->transform().b, std::sin(row.angle), 1e-4) << row.direction;
        // The centre already reads the far end of the first move, before any time has passed.
        EXPECT_EQ(arrow->center(), (Point { 300 + row.offset.x, 400 + row.offset.y })) << row.direction;
        hud()->animateArrowBy({ 10, 10 }, 1, 2, gardenLayer(), QuestUIManager::kGardenArrowTag);
        EXPECT_EQ(gardenLayer()->subviews().size(), 1u) << "the tag is present: refused";
        // 0.5 s there and back, twice.
        advance(1.9);
        // Two repeats of 1 s end at 2.0 s: the arrow is still there at 1.9 s and gone at 2.1 s,
        // which also frees the tag for the next row.
        EXPECT_TRUE(tagged(gardenLayer(), QuestUIManager::kGardenArrowTag)) << row.direction;
        advance(0.2);
        EXPECT_FALSE(tagged(gardenLayer(), QuestUIManager::kGardenArrowTag)) << row.direction;
    }
    // The popup layer's arrow goes from there.
    hud()->animateArrowBy({ 300, 400 }, 2, 1, views->popupLayer().get(), QuestUIManager::kPopupArrowTag);
    ASSERT_TRUE(tagged(views->popupLayer().get(), QuestUIManager::kPopupArrowTag));
    advance(1.1);
    EXPECT_FALSE(tagged(views->popupLayer().get(), QuestUIManager::kPopupArrowTag));
    // Refused outside normal mode and with the drawer open.
    mode = 3;
    hud()->animateArrowBy({ 300, 400 }, 2, 1, gardenLayer(), QuestUIManager::kGardenArrowTag);
    EXPECT_FALSE(tagged(gardenLayer(), QuestUIManager::kGardenArrowTag));
    // Normal mode is restored, so that only the open drawer can be the reason for the second
    // refusal.
    mode = QuestUIManager::kNormalMode;
    drawerOpen = true;
    hud()->animateArrowBy({ 300, 400 }, 2, 1, gardenLayer(), QuestUIManager::kGardenArrowTag);
    EXPECT_FALSE(tagged(gardenLayer(), QuestUIManager::kGardenArrowTag));
}

} // namespace
} // namespace tessaly::test
