/*
 * Presents a chapter offer with its scenes, rewards, countdown and price, and carries out the
 * purchase. make builds the page from its layout and attaches the story; initializeChapter then
 * looks up the offer records, fills the texts and starts the timer, and loadChapterIconImages
 * streams the pictures. It should run after initializeChapter, which sets the featured record that
 * supplies the mastery reward. A crystal record takes precedence over a featured one for price,
 * end time, reward and wording. Buying puts up an overlay and starts a shop action, whose
 * completion or failure callback takes the overlay down.
 */
#include "store/AdChapterView.h"

#include "foundation/ConsoleLog.h"
#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "server/actionInterface/ActionManager.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/Utils.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/player/ServerAmounts.h"
#include "server/player/UserModel.h"
#include "server/vo/CrystalStoryVO.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/FeaturedStoryVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/SceneVO.h"
#include "server/vo/StoryVO.h"
#include "server/vo/UserUnlockedItemsVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "store/IOfferHost.h"
#include "store/OfferSupport.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

#include <charconv>

namespace tessaly {

namespace {

using S = OfferSupport;

// Reads the whole number at the start of a text after skipping spaces: " 250 gold" gives 250.
// from_chars leaves the value untouched when it fails, so an absent or empty text, "abc", "+5" and
// an overflowing "3000000000" all give 0.
std::int32_t offerNumber(const std::optional<std::string>& text)
{
    std::int32_t value = 0;
    if (text) {
        const char* begin = text->data();
        while (begin != text->data() + text->size() && *begin == ' ')
            ++begin;
        std::from_chars(begin, text->data() + text->size(), value);
    }
    return value;
}

} // namespace

AdChapterView::AdChapterView(const Rect& frame)
{
    // The outlets and the button's action are registered before the layout is loaded, since
    // loading connects them by these names.
    outlet("view", m_view);
    outlet("m_scene1", m_scene1);
    outlet("m_scene2", m_scene2);
    outlet("m_scene3", m_scene3);
    outlet("m_scene1RewardImage", m_scene1RewardImage);
    outlet("m_scene2RewardImage", m_scene2RewardImage);
    outlet("m_scene3RewardImage", m_scene3RewardImage);
    outlet("m_scene1Name", m_scene1Name);
    outlet("m_scene2Name", m_scene2Name);
    outlet("m_scene3Name", m_scene3Name);
    outlet("m_masteryImage", m_masteryImage);
    outlet("m_masteryText", m_masteryText);
    outlet("m_chapterBgImage", m_chapterBgImage);
    outlet("m_chapterNameText", m_chapterNameText);
    outlet("titlePart1Text", titlePart1Text);
    outlet("titlePart2Text", titlePart2Text);
    outlet("m_timeExpireText", m_timeExpireText);
    outlet("m_timerText", m_timerText);
    outlet("m_buyButton", m_buyButton);
    outlet("m_currencyIcon", m_currencyIcon);
    action("buyButtonClicked:", [this](Control&) { buyButtonClicked(); });
    if (auto loaded = LayoutLoader::load(kLayoutName, *this); !loaded)
        ConsoleLog::error(loaded.error());
    // A failed load is only logged, and a plain view takes the layout's place. The other outlets
    // may then be null, which is why they are tested before use throughout.
    if (!m_view)
        m_view = std::make_shared<View>(frame);
    m_view->setFrame(frame);
    // The scene names stay hidden until initializeChapter finds a mission for them, so a shorter
    // chapter shows no leftover layout text.
    for (const auto& name : { m_scene1Name, m_scene2Name, m_scene3Name })
        if (name)
            name->setHidden(true);
    // The observer captures a bare this, so the destructor has to remove it before the page is
    // gone.
    NotificationCenter::defaultCenter().addObserver(IMainViewController::kUserDataUpdatedInEnteringForeground, nullptr,
        this, [this](const Notification&) { applicationComesFromBackground(); });
}

AdChapterView::~AdChapterView()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    invalidateTimer();
}

std::shared_ptr<ISceneSelectPage> AdChapterView::make(const Rect& frame, std::shared_ptr<StoryVO> story,
    std::shared_ptr<CrystalStoryVO> crystalOffer, std::weak_ptr<ViewManager> views)
{
    // The page must be owned by a shared_ptr, because filling it, its timer and its purchase use
    // shared_from_this or weak_from_this. These are not usable in the constructor, so that work
    // waits for initializeChapter.
    auto page = std::make_shared<AdChapterView>(frame);
    page->m_views = std::move(views);
    page->m_currentStory = std::move(story);
    page->m_currentCrystalStory = std::move(crystalOffer);
    return page;
}

ISceneSelectPage::OfferPageMaker AdChapterView::makerOn(std::weak_ptr<ViewManager> views)
{
    // The maker holds the view manager weakly, so storing the maker does not keep it alive. Each
    // call passes on a copy, and the maker can be used repeatedly.
    return [views = std::move(views)](
               const Rect& frame, std::shared_ptr<StoryVO> story, std::shared_ptr<CrystalStoryVO> crystalOffer) {
        return make(frame, std::move(story), std::move(crystalOffer), views);
    };
}

int AdChapterView::totalCost() const
{
    // The result is in crystals here and in gold below, so a caller has to check
    // m_currentCrystalStory to know the currency. For gold, missions costing "100", "150" and
    // nothing add up to 250.
    if (m_currentCrystalStory)
        return m_currentCrystalStory->m_crystalRequired;
    // The gold price is the missions' own; the player's price multiplier does not apply.
    int sum = 0;
    if (m_currentStory)
        for (const auto& mission : m_currentStory->missionRecords())
            if (mission)
                sum = addServerAmount(sum, offerNumber(mission->unlock_cost), "the chapter's price");
    return sum;
}

int AdChapterView::remainingTime() const
{
    // With neither record the end stays 0, so subtracting the server's clock gives a negative time
    // and the offer counts as ended. With an end of 1000 and a clock of 940, 60 seconds remain.
    std::int64_t end = 0;
    if (m_currentCrystalStory)
        end = m_currentCrystalStory->m_endDate;
    else if (m_currentFeaturedStory)
        end = m_currentFeaturedStory->m_endDate;
    return static_cast<int>(end - S::serverTime(ViewManager::serverOf(m_views)));
}

int AdChapterView::chapterMasteryRewardDID() const
{
    if (m_currentCrystalStory)
        return m_currentCrystalStory->m_rewardId;
    return m_currentFeaturedStory ? m_currentFeaturedStory->m_rewardId : 0;
}

std::string AdChapterView::chapterTitle() const
{
    return S::uiText(m_currentCrystalStory ? "time_crystal_chapter_title" : "featured_chapter_title", kTexts);
}

void AdChapterView::initializeChapter()
{
    TRACE_SCOPE(kTraceInfo, "");
    // The flag is set only at the end, so a call made before there is a story does nothing and can
    // be repeated later.
    if (m_isInitialized || !m_currentStory)
        return;
    // An offer found ended closes the panel that holds this page: keep it to the end of the filling.
    auto self = shared_from_this();
    // These lookups come first because the title, timer, price and artwork below depend on which
    // record is held. They replace the crystal record given to make with whatever the model
    // returns; without a model that record stays.
    if (auto missions = ViewManager::serverOf(m_views).model<HOGModel>()) {
        m_currentFeaturedStory = missions->getFeaturedStoryWithStid(m_currentStory->stid);
        // A chapter with a crystal record sells for crystals even when the caller gave none.
        m_currentCrystalStory = missions->getTCStoryWithStid(m_currentStory->stid);
    }
    const auto missionList = m_currentStory->missionRecords();
    const std::shared_ptr<Label> names[kScenes] = { m_scene1Name, m_scene2Name, m_scene3Name };
    for (std::size_t i = 0; i < kScenes && i < missionList.size(); ++i) {
        if (!names[i] || !missionList[i])
            continue;
        names[i]->setHidden(false);
        names[i]->setText(S::missionText(missionList[i]->name.value_or("") + ".title"));
    }
    // The title's two halves are split at "%%"; a title without it fills the first label alone.
    const std::string title = chapterTitle();
    // For "Limited%%Chapter" the split is 7, so the halves are substr(0, 7) and substr(9). When
    // the mark is missing, the split is npos and the first substr takes the whole title.
    const auto split = title.find("%%");
    S::setText(titlePart1Text, title.substr(0, split));
    S::setText(titlePart2Text, split == std::string::npos ? std::string() : title.substr(split + 2));
    S::setText(m_timeExpireText, S::uiText("featured_chapter_offer_expire_text", kTexts));
    setTimerView(remainingTime());
    S::setText(m_chapterNameText, S::storyText(m_currentStory->name.value_or("") + ".title"));

    const bool crystal = m_currentCrystalStory != nullptr;
    std::string price = S::uiText(crystal ? "crystal_chapter_buy_text" : "featured_chapter_buy_text", kTexts);
    // The placeholder is "%gold%" in both texts, so a crystal price is filled in through it as
    // well.
    S::replaceAll(price, "%gold%", std::to_string(totalCost()));
    if (crystal) {
        if (m_buyButton)
            m_buyButton->setBackgroundImage(Image::namedUncached("btn_buy_TC_chapter.png"), ControlStateNormal);
        if (m_currencyIcon) {
            m_currencyIcon->setImage(Image::namedUncached("icon_TC_tab.png"));
            // Moving down 5 while losing 10 in height keeps the icon's vertical centre: y 20 with
            // height 30 becomes y 25 with height 20, centred on 35 both times. The left edge stays
            // put.
            if (!S::pad()) {
                Rect f = m_currencyIcon->frame();
                m_currencyIcon->setFrame({ f.origin.x, f.origin.y + 5, f.size.width - 10, f.size.height - 10 });
            }
        }
    } else if (m_currencyIcon) {
        // The shift is relative to the current frame, so running it twice would move the icon
        // twice; m_isInitialized prevents that.
        Rect f = m_currencyIcon->frame();
        f.origin.x -= S::pad() ? 30 : 25;
        f.origin.y += S::pad() ? 2 : 0;
        m_currencyIcon->setFrame(f);
    }
    if (m_buyButton)
        for (unsigned state : { ControlStateNormal, ControlStateHighlighted, ControlStateSelected })
            m_buyButton->setTitle(price, state);
    S::setText(m_masteryText, S::uiText("text", "bonus_" + m_currentStory->name.value_or("")));
    if (m_view)
        ViewManager::setCustomFont(*m_view);
    // Until this is set, a return from the background leaves the page alone, so the countdown is
    // not restarted on a half-filled page.
    m_isInitialized = true;
}

void AdChapterView::loadChapterIconImages()
{
    TRACE_SCOPE(kTraceInfo, "");
    if (!m_currentStory)
        return;
    // Without a game model the reward pictures are skipped, while the background and scene
    // pictures are still requested.
    auto game = ViewManager::serverOf(m_views).model<GameModel>();
    if (game)
        if (auto mastery = game->getDecorationWithDid(chapterMasteryRewardDID()))
            S::stream(m_views.lock(), S::decorationThumbnail(*mastery), m_masteryImage);
    S::stream(m_views.lock(), S::chapterBackground(m_currentStory->name.value_or("")), m_chapterBgImage);
    const auto missionList = m_currentStory->missionRecords();
    const std::shared_ptr<ImageView> scenes[kScenes] = { m_scene1, m_scene2, m_scene3 };
    const std::shared_ptr<ImageView> rewards[kScenes]
        = { m_scene1RewardImage, m_scene2RewardImage, m_scene3RewardImage };
    for (std::size_t i = 0; i < kScenes; ++i) {
        // A chapter of fewer scenes leaves its empty frames out of the page, not dark boxes on it.
        const bool filled = i < missionList.size() && missionList[i];
        // Visibility is set in both directions, so loading again brings back a frame hidden
        // earlier if its mission is now there.
        for (const auto& picture : { scenes[i], rewards[i] })
            if (picture)
                picture->setHidden(!filled);
        if (!filled)
            continue;
        auto scene = missionList[i]->sceneRecord();
        // A mission without a scene record or scene name still asks for a thumbnail, using an
        // empty name.
        S::stream(m_views.lock(), S::sceneThumbnail(scene && scene->name ? *scene->name : std::string()), scenes[i]);
        if (game)
            if (auto reward = game->getDecorationWithDid(offerNumber(missionList[i]->m_reward_decoration_id)))
                S::stream(m_views.lock(), S::decorationThumbnail(*reward), rewards[i]);
    }
}

void AdChapterView::showExpired()
{
    if (auto host = IOfferHost::installed())
        host->showOfferTimeExpired();
}

void AdChapterView::setTimerView(int seconds)
{
    TRACE_SCOPE(kTraceInfo, "");
    // Stopping the old timer first means that repeated calls leave a single countdown running.
    invalidateTimer();
    // The argument only decides whether a countdown starts; the displayed time is computed afresh
    // from the server's clock on each tick, so late ticks add no drift. A value of 0 passes this
    // test, and the updateTime call below then ends the offer at once.
    if (seconds < 0) {
        S::setText(m_timerText, S::uiText("offer_expired", kTexts));
        showExpired();
        return;
    }
    // The run loop's timer holds the page weakly, so a running countdown does not keep a closed
    // page alive.
    std::weak_ptr<AdChapterView> weak = weak_from_this();
    m_countdownTimer = RunLoop::main().scheduleTimer(1.0, true, [weak](Timer&) {
        if (auto self = weak.lock())
            self->updateTime();
    });
    // This shows the time immediately instead of a second later. It follows the timer's creation
    // so that an offer already over can cancel it.
    updateTime();
}

void AdChapterView::updateTime()
{
    const int remaining = remainingTime();
    if (remaining >= 1) {
        S::setText(m_timerText, Utils::getLocalReadableTimeFromSeconds(remaining));
        return;
    }
    S::setText(m_timerText, S::uiText("offer_expired", kTexts));
    // The timer is stopped before the expiry is reported; otherwise the report would be repeated
    // every second.
    invalidateTimer();
    showExpired();
}

void AdChapterView::invalidateTimer()
{
    if (m_countdownTimer)
        m_countdownTimer->invalidate();
    m_countdownTimer.reset();
}

void AdChapterView::applicationComesFromBackground()
{
    TRACE_SCOPE(kTraceInfo, "");
    // The observer exists from construction, so the notification can arrive before the page has
    // been filled.
    if (!m_isInitialized)
        return;
    // Reporting the expiry can close the panel that owns this page, so a reference is held until
    // the method ends.
    auto self = shared_from_this();
    if (remainingTime() >= 1)
        setTimerView(remainingTime());
    else
        showExpired();
}

void AdChapterView::buyButtonClicked()
{
    TRACE_SCOPE(kTraceInfo, "");
    if (!m_currentStory)
        return;
    auto views = m_views.lock();
    if (!views)
        return;
    const int price = totalCost();
    std::string source;
    if (m_currentCrystalStory) {
        // A balance equal to the price is enough: 100 crystals buy a chapter costing 100. Both
        // shortage branches return before the overlay goes up, so they have nothing to take down.
        if (S::crystalCount(ViewManager::serverOf(m_views)) < price) {
            views->showPopup(names::kNeedMoreCrystalPopup, nullptr, Value());
            return;
        }
        source = kCrystalSource;
    } else {
        auto player = ViewManager::serverOf(m_views).model<UserModel>();
        if (!player || player->realCash() < price) {
            S::showGoldShortage(views);
            return;
        }
        source = kFeaturedSource;
    }
    // The overlay goes up before the action starts, so that a callback arriving early finds it
    // there to remove.
    S::addOverlay(views, kOverlayTag);
    // The page is passed weakly as the receiver of the callbacks. The request names the chapter by
    // its stid together with the quantity and source; the price compared above is not among these
    // fields.
    ViewManager::serverOf(m_views).actions()->execute<HOGShopBuyItemDataAction>(kActionId, weak_from_this(),
        { .kind = PurchaseKind::Chapter,
            .itemId = std::to_string(m_currentStory->stid),
            .quantity = "1",
            .source = source });
}

void AdChapterView::executionCompletedWithActionId(int actionId, const Value&)
{
    TRACE_SCOPE(kTraceInfo, "");
    if (actionId != kActionId || !m_currentStory)
        return;
    // Keep the page alive through the panel's closing below.
    auto self = shared_from_this();
    auto story = m_currentStory;
    // The unlocks are recorded before the view manager is checked, so they are kept even if it is
    // gone by the time the reply arrives. The story and each of its missions get separate entries,
    // a mission's mid being text that offerNumber converts.
    if (!m_currentCrystalStory) {
        // A crystal chapter's unlocks come with the reply; a featured one is recorded here.
        if (auto game = ViewManager::serverOf(m_views).model<GameModel>()) {
            game->addUnlockItem(UserUnlockedItemsVO::kTypeStory, story->stid);
            for (const auto& mission : story->missionRecords())
                if (mission)
                    game->addUnlockItem(UserUnlockedItemsVO::kTypeMission, offerNumber(mission->mid));
        }
    }
    auto views = m_views.lock();
    if (!views)
        return;
    // The popup receives the story as an object but the reward id as text, so 42 is sent as "42".
    // Closing the panel comes last because it can release this page.
    views->showPopup(ChapterUnlockedPopup::kClassName, nullptr,
        Value::dictionary({ { "storyParam", Value::object("StoryVO", {}, story) },
            { "rewardDID", Value(std::to_string(chapterMasteryRewardDID())) } }));
    S::removeOverlay(views, kOverlayTag);
    if (auto panel = views->getPopupIfOpen(names::kSceneSelectPanel))
        panel->close();
}

bool AdChapterView::executionFailedWithActionId(int actionId, const Value&)
{
    TRACE_SCOPE(kTraceErr, "");
    // A failure of some other action leaves the overlay up, since it belongs to this page's
    // purchase.
    if (actionId == kActionId)
        S::removeOverlay(m_views.lock(), kOverlayTag);
    return true;
}

} // namespace tessaly
