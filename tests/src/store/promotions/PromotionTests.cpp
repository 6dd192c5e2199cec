// The promotions over their real layouts: the ad wrapper over the ad client (answers, events,
// precaching, the card), the sponsor screen, the A/B values failing at start-up, the more-games
// strip and its tiles, and the share-app popup's slots.

#include "src/hog/scenestart/SceneStartFixture.h"

#include "foundation/UrlSession.h"
#include "services/AdMediationClient.h"
#include "shell/IMainViewController.h"
#include "store/ABTestVO.h"
#include "store/BurstlyInterstitialAd.h"
#include "store/InterstialScreen.h"
#include "store/MoreGameTileView.h"
#include "store/MoreGamesViewController.h"
#include "store/ShareAppPopUp.h"
#include "store/StoreRegistration.h"
#include "store/StoreStartup.h"
#include "store/XPromoGetOffersAction.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ViewController.h"
#include "window/Application.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// Adds the promotions' surroundings to the scene-start world. The two cross-promotion actions are
// held until a test answers them, picture addresses are noted in streamed rather than fetched, and
// the ad and sponsor notifications are collected in noted. Tests that loop over cases share all
// three, so they clear what they are about to compare.
class PromotionTests : public SceneStartFixture {
protected:
    PromotionTests()
    {
        // The resource folders are shared by the whole process, so the old list is kept here and
        // put back by the destructor; otherwise the two added folders would stay for later tests.
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
        ResourcePaths::addFolder(TESSALY_BUNDLE_PICTURES_DIR);
        // With held actions under these names no request leaves the test, which decides itself
        // when and how each call ends.
        for (const char* name : { XPromoGetOffersAction::kClassName, XPromoClickedAction::kClassName })
            ActionManager::sharedInstance()->registerAction(
                name, [name] { return std::make_shared<HeldAction>(name); });
        registerStorePopups(*m_views);
        ViewManager::Hooks hooks;
        // Only the address is kept and the image view is ignored, so no picture arrives through
        // this hook.
        hooks.streamToImageView
            = [this](const std::string& url, const std::shared_ptr<ImageView>&) { streamed.push_back(url); };
        m_views->setHooks(hooks);
        // The observer is registered with an empty name and filters for itself: rfind with
        // position 0 matches only names that start with "BURSTLY_", and the sponsor's close
        // notification is let through by its full name.
        m_noted = NotificationCenter::defaultCenter().observe("", nullptr, [this](const Notification& note) {
            if (std::string(note.name).rfind("BURSTLY_", 0) == 0 || note.name == InterstialScreen::kCloseSponsorPopup)
                noted.push_back(std::string(note.name));
        });
        // The ad card is put into this controller's view, so the view must exist before a wrapper
        // shows an ad.
        controller->setView(std::make_shared<View>(Rect { 0, 0, 1024, 768 }));
    }
    ~PromotionTests() override
    {
        // The observer's callback writes to this fixture, so it is dropped before the members go.
        m_noted.reset();
        ResourcePaths::setFolders(m_folders);
    }

    // Making a wrapper already asks for one load, so an outcome meant for that load has to be set
    // before this call.
    std::shared_ptr<BurstlyInterstitialAd> wrapper(Value options = {})
    {
        return BurstlyInterstitialAd::initWithPubId("pub-1", "zone-2", controller, std::move(options));
    }

    // The empty image_url keeps a tile from opening a connection; a test about pictures sets its
    // own address. The game id is repeated in the title and the launch address, so offer 17 opens
    // an address ending in /17.
    static Value offer(int gameId, int rewardType, int reward)
    {
        return Value::object("XPromoOfferVO",
            Dictionary({ { "game_title", Value("游戏 " + std::to_string(gameId)) }, { "image_url", Value("") },
                { "game_id", gameId }, { "reward_type", rewardType }, { "reward_value", reward },
                { "game_launch_url", Value("https://games.test/" + std::to_string(gameId)) } }));
    }

    // Newest first, since a looping test may have started the same action for an earlier case.
    // Null when none has that name.
    std::shared_ptr<HeldAction> started(const std::string& name)
    {
        for (auto it = HeldAction::started().rbegin(); it != HeldAction::started().rend(); ++it)
            if ((*it)->name == name)
                return *it;
        return nullptr;
    }

    std::shared_ptr<ViewController> controller = std::make_shared<ViewController>();
    std::vector<std::string> noted;
    std::vector<std::string> streamed;

private:
    std::vector<std::filesystem::path> m_folders;
    ObserverToken m_noted;
};

// ---- Ads

TEST_F(PromotionTests, AdsTheWrapperAnswersTheClientsQuestionsFromItsSettings)
{
    struct Case {
        const char* name;
        Value options;
        float sessionLife;
        Value targeting;
    } cases[] = {
        { "no options", Value(), 0.0F, Value() },
        { "options",
            Value::dictionary(
                { { "defaultSessionLife", 2.5 }, { "pubTargeting", "age=30" }, { "crParms", "size=full" } }),
            2.5F, Value("age=30") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without options the session life falls back to 0 and the targeting to a null value; with
        // them both come from the dictionary.
        auto ad = wrapper(c.options);
        EXPECT_EQ(ad->publisherId(), "pub-1");
        EXPECT_EQ(ad->zone(), "zone-2");
        EXPECT_EQ(ad->viewControllerForModalPresentation(), controller->view());
        EXPECT_EQ(ad->interfaceOrientation(), 3);
        EXPECT_TRUE(ad->respondsToInterfaceOrientation());
        EXPECT_FLOAT_EQ(ad->defaultSessionLife(), c.sessionLife);
        EXPECT_EQ(ad->publisherTargeting(), c.targeting);
        // The client asked its questions when the wrapper precached at once.
        EXPECT_EQ(ad->manager()->lastQuestions()["orientation"], Value::integer(3));
        EXPECT_EQ(ad->manager()->lastQuestions()["publisherId"], Value("pub-1"));
    }
}

// Counts the loads asked of the client: 1 from making the wrapper, still 1 after two more
// precaches because isPreCached holds them back, 2 once the show asks for its own, and 3 when the
// cleared flag lets the next precache through.
TEST_F(PromotionTests, AdsTwoSceneStartsPrecacheOnceUntilAShownAdClearsIt)
{
    auto ad = wrapper();
    EXPECT_TRUE(ad->isPreCached);
    EXPECT_EQ(ad->manager()->loadsAsked(), 1);
    ad->preCacheInterstitial();
    ad->preCacheInterstitial();
    EXPECT_EQ(ad->manager()->loadsAsked(), 1);
    ad->showInterstitial();
    EXPECT_FALSE(ad->isPreCached);
    EXPECT_EQ(ad->manager()->loadsAsked(), 2);
    EXPECT_EQ(ad->presentedCount(), 1);
    ad->preCacheInterstitial();
    EXPECT_EQ(ad->manager()->loadsAsked(), 3);
    EXPECT_TRUE(ad->isPreCached);
}

TEST_F(PromotionTests, AdsTheClientsEventsBecomeTheThreeNotificationsAndTheCardClosesOnATap)
{
    // next is the outcome forced on one load, with nullopt leaving the client's usual success;
    // show and tap say how far the case goes, and preCached is the flag expected at the end.
    struct Case {
        const char* name;
        std::optional<AdMediationClient::Outcome> next;
        bool show;
        bool tap;
        std::vector<std::string> notes;
        bool preCached;
    } cases[] = {
        { "load failed", AdMediationClient::Outcome::Failed, false, false, { "BURSTLY_MANAGER_AD_FAILED" }, false },
        { "throttled", AdMediationClient::Outcome::Throttled, false, false, {}, false },
        { "shown", std::nullopt, true, false, { "BURSTLY_MANAGER_SHOWING_FULLSCREEN_AD" }, false },
        { "shown and tapped", std::nullopt, true, true,
            { "BURSTLY_MANAGER_SHOWING_FULLSCREEN_AD", "BURSTLY_MANAGER_DISMISS_FULLSCREEN_AD" }, false },
        // Only the notification: the wrapper still counts its earlier precache.
        { "show failed", AdMediationClient::Outcome::Failed, true, false, { "BURSTLY_MANAGER_AD_FAILED" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the wrapper is made, because its first precache can already post a
        // failure that belongs to this case.
        noted.clear();
        // A precache meets the outcome when the wrapper is made; a show when it is asked.
        if (c.next && !c.show)
            AdMediationClient::setNextLoadOutcome(*c.next);
        auto ad = wrapper();
        if (c.show) {
            // Set only after the wrapper's own precache has gone through, so the forced outcome
            // meets the show. Set earlier, it would be used up by the precache and the show would
            // succeed.
            if (c.next)
                AdMediationClient::setNextLoadOutcome(*c.next);
            ad->showInterstitial();
        }
        // The forced outcome serves a single load. If it were still waiting here, it would spoil
        // the next case.
        EXPECT_FALSE(AdMediationClient::nextLoadOutcome().has_value());
        EXPECT_EQ(ad->isPreCached, c.preCached);
        auto card = ad->manager()->card();
        // A card appears only for a show with no forced outcome, and the next check finds it in
        // the controller's view by its tag.
        EXPECT_EQ(card != nullptr, c.show && !c.next);
        EXPECT_EQ(controller->view()->viewWithTag(AdMediationClient::kCardTag) != nullptr, card != nullptr);
        if (c.tap && card) {
            // The cast is unchecked and relies on the card being a Control. The tap removes the
            // card from both the client and the view.
            std::static_pointer_cast<Control>(card)->sendActionsForControlEvents(ControlEventTouchUpInside);
            EXPECT_EQ(ad->manager()->card(), nullptr);
            EXPECT_EQ(controller->view()->viewWithTag(AdMediationClient::kCardTag), nullptr);
        }
        EXPECT_EQ(noted, c.notes);
        // Comes after the notifications are compared, since closing a card can post one more. It
        // is needed because the cases share one controller, where a card left behind would be
        // found by the next case's tag lookup.
        ad->manager()->closeCard();
    }
}

TEST_F(PromotionTests, AdsAWrapperThatGoesDetachesItselfAndTheClientCarriesOnSilently)
{
    auto ad = wrapper();
    // Kept separately so the client outlives the wrapper and can be asked to carry on without a
    // delegate.
    auto client = ad->manager();
    EXPECT_TRUE(client->hasDelegate());
    ad.reset();
    EXPECT_FALSE(client->hasDelegate());
    // Drops what the wrapper posted during its life, so that anything noted from here on comes
    // from the client alone.
    noted.clear();
    client->precacheAd();
    client->showAd();
    EXPECT_TRUE(noted.empty());
    EXPECT_EQ(client->card(), nullptr);
}

// A timed sponsor with a duration of 5 closes at 5 + 1 = 6 seconds: nothing may be noted at 5.9,
// and the notification must be there at 5.9 + 0.2 = 6.1. The untimed one is still open then and
// closes by its button.
TEST_F(PromotionTests, AdsATimedSponsorClosesItselfASecondAfterItsDurationAndAnUntimedOneWaits)
{
    struct Case {
        int type;
        bool closeButtonShown;
        double closedAfter; // 0: not by itself
    } cases[] = { { 1, false, 6 }, { 0, true, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        noted.clear();
        auto screen = std::make_shared<InterstialScreen>();
        // The settings are, in order, the picture's address, the sponsor's link, the type and the
        // duration. They go in before view() builds the screen, and the buttons can be used only
        // after that.
        screen->setSettings({ std::nullopt, std::string("https://sponsor.test"), c.type, 5 });
        screen->view();
        ASSERT_NE(screen->closeButton, nullptr);
        EXPECT_EQ(!screen->closeButton->isHidden(), c.closeButtonShown);
        advance(5.9);
        EXPECT_TRUE(noted.empty());
        advance(0.2);
        const std::vector<std::string> closed { InterstialScreen::kCloseSponsorPopup };
        EXPECT_EQ(noted, c.closedAfter > 0 ? closed : std::vector<std::string> {});
        // closedAfter serves only as a yes or no here; the value 6 itself is not compared, so
        // changing it would not move the moments checked above.
        if (c.closedAfter == 0) {
            screen->closeButton->sendActionsForControlEvents(ControlEventTouchUpInside);
            EXPECT_EQ(noted, closed);
        }
        // The list of opened addresses belongs to the shared application and keeps growing, so the
        // check is for one more than before. The sponsor's link still opens after the close
        // notification has been posted.
        const std::size_t opened = Application::shared().openedURLs().size();
        screen->sponsorImageButton->sendActionsForControlEvents(ControlEventTouchUpInside);
        ASSERT_EQ(Application::shared().openedURLs().size(), opened + 1);
        EXPECT_EQ(Application::shared().openedURLs().back(), "https://sponsor.test");
    }
}

TEST_F(PromotionTests, AdsTheSponsorPictureIsAskedInThePhoneFormOffTheIPad)
{
    // Off the iPad both the folder and the file name change, from ipad/sponsor_ipad.png to
    // iphone/sponsor_iphone.png. An address without that word is asked for as it stands.
    struct Case {
        bool pad;
        const char* address;
        const char* streamed;
    } cases[] = {
        { true, "sponsor/ipad/sponsor_ipad.png", "sponsor/ipad/sponsor_ipad.png" },
        { false, "sponsor/ipad/sponsor_ipad.png", "sponsor/iphone/sponsor_iphone.png" },
        { false, "sponsor/plain.png", "sponsor/plain.png" },
    };
    for (const Case& c : cases) {
        streamed.clear();
        auto screen = std::make_shared<InterstialScreen>();
        // The device form is chosen before the settings and view(), as the address asked for
        // depends on it.
        screen->setPad(c.pad);
        screen->setSettings({ std::string(c.address), std::nullopt, 0, 0 });
        screen->view();
        EXPECT_EQ(streamed, std::vector<std::string> { c.streamed }) << c.address;
    }
}

TEST_F(PromotionTests, AdsAFailedABLoadLetsTheGameStartWithoutAdsAndIsAskedAgainOnTheWayBack)
{
    // Both zones are given so that the result shows which was picked: the wrapper made later must
    // carry zone-pad.
    game()->burstlyParameters
        = Value::dictionary({ { "burstlyPubID", "pub-7" }, { "burstlyIpadPostGameInterstitialZoneId", "zone-pad" },
            { "burstlyIphonePostGameInterstitialZoneId", "zone-phone" } });
    manager()->loadABTestData(report());
    auto first = lastStarted();
    ASSERT_NE(first, nullptr);
    // The error asks for "notify", yet the start-up is reported once and no popup is shown.
    EXPECT_TRUE(first->fail(Value::dictionary({ { "errorVO", Value::dictionary({ { "errAction", "notify" } }) } })));
    // The start-up moves on, with no popup and no ads.
    EXPECT_EQ(startupReports, 1);
    EXPECT_TRUE(m_popups->popups().empty());
    EXPECT_EQ(game()->abTest, nullptr);
    EXPECT_EQ(manager()->bm(), nullptr);
    // Back in the foreground the values are asked again (once however often the game comes back).
    HeldAction::started().clear();
    // The first return starts a load that is still held when the second arrives, so the second
    // starts nothing and one action is found.
    NotificationCenter::defaultCenter().post(IMainViewController::kUserDataUpdatedInEnteringForeground);
    NotificationCenter::defaultCenter().post(IMainViewController::kUserDataUpdatedInEnteringForeground);
    ASSERT_EQ(HeldAction::started().size(), 1u);
    auto again = lastStarted();
    EXPECT_EQ(again->name, "ABTestDataLoadAction");
    EXPECT_EQ(again->actionId(), HOGManager::kABTestActionId);
    // The held action loads nothing, so the test fills in the values itself, before success()
    // tells the manager to act on them.
    game()->abTest = ABTestVO::fromValue(Value::dictionary({ { "showFullScreenAd", true } }));
    again->success(Value());
    // Still 1: the late answer makes the ad wrapper but does not report the start-up a second
    // time.
    EXPECT_EQ(startupReports, 1);
    EXPECT_EQ(adsMade, std::vector<std::string> { "pub-7 zone-pad" });
    // Loaded once, never asked again.
    NotificationCenter::defaultCenter().post(IMainViewController::kUserDataUpdatedInEnteringForeground);
    EXPECT_EQ(HeldAction::started().size(), 1u);
}

// The started actions are not cleared here, so the count grows with each attempt: 1 at start-up, 2
// after the first return and 3 after the second. A failed retry therefore leaves the next return
// free to ask again.
TEST_F(PromotionTests, AdsAnABLoadFailingAgainOnTheWayBackWaitsForTheNextReturn)
{
    manager()->loadABTestData(report());
    lastStarted()->fail(Value());
    NotificationCenter::defaultCenter().post(IMainViewController::kUserDataUpdatedInEnteringForeground);
    ASSERT_EQ(HeldAction::started().size(), 2u);
    EXPECT_TRUE(lastStarted()->fail(Value()));
    EXPECT_EQ(startupReports, 1);
    EXPECT_TRUE(m_popups->popups().empty());
    NotificationCenter::defaultCenter().post(IMainViewController::kUserDataUpdatedInEnteringForeground);
    EXPECT_EQ(HeldAction::started().size(), 3u);
}

// ---- Cross-promotion

TEST_F(PromotionTests, CrossPromotionTheStripCentresItsTilesOnTheScreen)
{
    // Each tile takes 300 points, and the strip starts at half of what is left: (1024 - 900) / 2 =
    // 62, (1152 - 900) / 2 = 126 and (1024 - 300) / 2 = 362. With no offers it stays where it was
    // first laid out, at (0, 20).
    struct Case {
        const char* name;
        int offers;
        double screenWidth;
        bool pad;
        Point origin;
    } cases[] = {
        { "three on the iPad", 3, 1024, true, { 62, 0 } },
        { "three on a phone", 3, 1152, false, { 126, -70 } },
        { "one on the iPad", 1, 1024, true, { 362, 0 } },
        { "none", 0, 1024, true, { 0, 20 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the list so that the fetch found below must have been started by this case's
        // panel.
        HeldAction::started().clear();
        // The offers are put into the game beforehand, because the held fetch brings none; its
        // success only tells the panel to read them.
        game()->x_promo_offers = Value::array();
        for (int i = 0; i < c.offers; ++i)
            game()->x_promo_offers.append(offer(17 + i, 1, 100));
        auto panel = std::make_shared<MoreGamesViewController>();
        // The screen's size and device form must be known before init(), which lays out the page
        // and starts the fetch.
        panel->setScreen(c.screenWidth, c.pad);
        ASSERT_TRUE(panel->init());
        auto fetch = started(XPromoGetOffersAction::kClassName);
        ASSERT_NE(fetch, nullptr);
        EXPECT_EQ(fetch->actionId(), MoreGamesViewController::kOffersActionId);
        // Checked before the answer, to show that centring waits for the offers.
        EXPECT_EQ(panel->adTableView->frame().origin, (Point { 0, 20 }));
        // The page covers the screen, its close button in the top right corner.
        EXPECT_EQ(panel->view()->frame().size.width, c.screenWidth);
        View* close = panel->view()->viewWithAccessibilityIdentifier("closeButton");
        ASSERT_NE(close, nullptr);
        // The button's right edge lies 12 points inside the screen's, whatever the width.
        EXPECT_EQ(close->frame().origin.x + close->frame().size.width, c.screenWidth - 12);
        fetch->success(Value());
        ASSERT_EQ(panel->adDataArray.size(), std::size_t(c.offers));
        EXPECT_EQ(panel->numberOfRowsInSection(*panel->adTableView, 0), c.offers);
        EXPECT_EQ(panel->adTableView->frame().origin, c.origin);
        if (c.offers > 0) {
            EXPECT_EQ(panel->heightForRowAtIndexPath(*panel->adTableView, IndexPath::forRow(0)), 300);
            auto cell = panel->cellForRowAtIndexPath(*panel->adTableView, IndexPath::forRow(0));
            View* holder = cell->contentView().viewWithTag(MoreGamesViewController::kHolderTag);
            ASSERT_NE(holder, nullptr);
            // The cell's holder shows the very view of the first tile in adDataArray, not a second
            // one made for the cell.
            EXPECT_EQ(holder->subviews().front(), panel->adDataArray[0]->view());
        }
    }
}

// Reward type 2 shows the gold icon, while 1 and 0 both show silver. The amount is written in
// goldText for either currency.
TEST_F(PromotionTests, CrossPromotionATileShowsItsRewardInGoldOrSilver)
{
    struct Case {
        int rewardType;
        int reward;
        bool gold;
        const char* text;
    } cases[] = { { 2, 50, true, "Get 50" }, { 1, 500, false, "Get 500" }, { 0, 7, false, "Get 7" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto tile = MoreGameTileView::initWithData(XPromoOfferVO::fromValue(offer(17, c.rewardType, c.reward)));
        ASSERT_NE(tile->goldIcon, nullptr);
        EXPECT_EQ(!tile->goldIcon->isHidden(), c.gold);
        EXPECT_EQ(!tile->silverIcon->isHidden(), !c.gold);
        EXPECT_EQ(tile->goldText->text(), c.text);
        EXPECT_EQ(tile->nameText->text(), "游戏 17");
    }
}

TEST_F(PromotionTests, CrossPromotionATapReportsTheClickAndOpensTheGameEvenWhenTheCallFails)
{
    auto tile = MoreGameTileView::initWithData(XPromoOfferVO::fromValue(offer(17, 2, 50)));
    // Taken before the tap, so that the checks below count only what this tap opens.
    const std::size_t opened = Application::shared().openedURLs().size();
    tile->adButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    auto click = started(XPromoClickedAction::kClassName);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->actionId(), MoreGameTileView::kClickActionId);
    // The click is reported under the offer's game id, 17.
    EXPECT_EQ(click->actionParameter()["SET_PARAM_TYPE"], Value::integer(17));
    // Opened before any answer: the tile does not wait for the server.
    ASSERT_EQ(Application::shared().openedURLs().size(), opened + 1);
    EXPECT_EQ(Application::shared().openedURLs().back(), "https://games.test/17");
    // The failed report changes nothing for the player: the game was opened once and is not opened
    // again.
    EXPECT_FALSE(click->fail(Value()));
    EXPECT_EQ(Application::shared().openedURLs().size(), opened + 1);
}

TEST_F(PromotionTests, CrossPromotionATilePictureComesThroughTheUrlSessionWithASixtySecondTimeout)
{
    Value record = offer(17, 2, 50);
    // Only the request's address and timeout are read, so nothing has to answer at this address.
    record.set("image_url", Value("http://127.0.0.1:9/tile.png"));
    auto tile = MoreGameTileView::initWithData(XPromoOfferVO::fromValue(record));
    ASSERT_NE(tile->urlConnection, nullptr);
    EXPECT_EQ(tile->urlConnection->request().url, "http://127.0.0.1:9/tile.png");
    EXPECT_EQ(tile->urlConnection->request().timeoutSeconds, 60);
    auto picture = tile->thumbnail->image();
    // An empty address ends the running connection without starting another, and leaves the
    // picture already shown in place.
    tile->loadImageFromURL("");
    EXPECT_EQ(tile->urlConnection, nullptr);
    EXPECT_EQ(tile->thumbnail->image(), picture);
}

// ---- Share app

TEST_F(PromotionTests, ShareAppTheFirstSixAppsFillTheSlotsAndEachButtonOpensItsAddress)
{
    // apps is how many the game lists and filled how many slots they take: with 8 apps the last
    // two are left out, with 3 the other three slots keep their laid-out look.
    struct Case {
        const char* name;
        int apps;
        int filled;
    } cases[] = { { "three", 3, 3 }, { "eight", 8, 6 }, { "none", 0, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is set before the popup is shown, since its slots are checked as soon as
        // showPopup returns.
        game()->share_apps = Value::array();
        for (int i = 1; i <= c.apps; ++i)
            game()->share_apps.append(Value::object("CrossPromotionVO",
                Dictionary({ { "cpid", Value(std::to_string(i)) }, { "name", Value("App" + std::to_string(i)) },
                    { "image_path", Value("apps/" + std::to_string(i) + ".png") },
                    { "app_store_url", Value("https://apps.test/" + std::to_string(i)) } })));
        streamed.clear();
        auto popup = std::dynamic_pointer_cast<ShareAppPopUp>(
            m_views->showPopup(ShareAppPopUp::kClassName, m_views->popupLayer().get(), Value()));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->filledSlots(), c.filled);
        EXPECT_EQ(streamed.size(), std::size_t(c.filled));
        // Walks all the slots, not just the filled ones, so that an unused slot which lost its
        // placeholder would be noticed.
        for (int slot = 0; slot < ShareAppPopUp::kSlots; ++slot) {
            const auto index = static_cast<std::size_t>(slot);
            // Apps are numbered from 1 and slots from 0, so slot 0 shows App1 and its button
            // carries the tag 0.
            const std::string n = std::to_string(slot + 1);
            if (slot < c.filled) {
                EXPECT_EQ(popup->m_btn[index]->tag(), slot);
                EXPECT_FALSE(popup->m_btn[index]->isHidden());
                EXPECT_EQ(popup->m_title[index]->text(), "App" + n + ".title");
                EXPECT_EQ(popup->m_des[index]->text(), "App" + n + ".description");
                const std::size_t opened = Application::shared().openedURLs().size();
                // Each button is pressed in turn and must open its own app's address, which would
                // show two slots being mixed up.
                popup->m_btn[index]->sendActionsForControlEvents(ControlEventTouchUpInside);
                ASSERT_EQ(Application::shared().openedURLs().size(), opened + 1);
                EXPECT_EQ(Application::shared().openedURLs().back(), "https://apps.test/" + n);
            } else {
                // As laid out: the layout's title, no address, no action and no button to press.
                EXPECT_EQ(popup->m_title[index]->text(), "敬请期待");
                EXPECT_EQ(popup->appUrl(slot), "");
                EXPECT_FALSE(popup->m_btn[index]->hasTargets(ControlEventTouchUpInside));
                EXPECT_TRUE(popup->m_btn[index]->isHidden());
            }
        }
        // Closes this case's popup so that the next case fills a new one from its own list.
        popup->closeButtonClicked();
    }
}

} // namespace
} // namespace tessaly::test
