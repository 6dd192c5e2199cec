/*
 * Builds the page of a chapter on sale in code, then runs its countdown and purchase. The owner
 * sets m_currentStory, and m_currentCrystalStory for a crystal offer, before calling
 * initializeChapter(), which fills the labels, wires the button and starts the timer. A crystal
 * record decides end date, price and payment type together; without one, they follow the featured
 * story and the missions' costs. The page must be owned by a shared_ptr, since its callbacks reach
 * it through a weak one.
 */
#include "hog/play/AdChapterView.h"

#include "hog/play/SceneSelectHelpers.h"
#include "hog/scene/HOGManager.h"
#include "server/actionInterface/ActionManager.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/Utils.h"
#include "server/texts/UITextManager.h"
#include "server/vo/CrystalStoryVO.h"
#include "server/vo/FeaturedStoryVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/StoryVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

using H = SceneSelectHelpers;

std::shared_ptr<Label> label(const Rect& frame, double size)
{
    auto made = std::make_shared<Label>(frame);
    made->setFont(Font("ClarendonTextTF", size));
    made->setTextColor(Color::whiteColor());
    made->setTextAlignment(TextAlignment::Center);
    return made;
}

} // namespace

AdChapterView::AdChapterView(const Rect& frame)
    : m_view(std::make_shared<View>(frame))
{
    m_view->setAccessibilityIdentifier("adChapter");
    m_view->setBackgroundColor(Color::rgba(0.23, 0.16, 0.35, 0.9));
    const double w = frame.size.width;
    titleLabel = label({ 20, 40, w - 40, 60 }, 36);
    priceLabel = label({ 20, 120, w - 40, 40 }, 24);
    timeLabel = label({ 20, 170, w - 40, 40 }, 22);
    // Half the width minus half the button centres it: in a frame 600 wide it spans 200 to 400.
    buyButton = std::make_shared<Button>(Rect { w / 2 - 100, 240, 200, 60 });
    buyButton->setAccessibilityIdentifier("adChapterBuy");
    buyButton->setBackgroundColor(Color::rgba(0.23, 0.54, 0.23));
    for (const auto& v : std::initializer_list<std::shared_ptr<View>> { titleLabel, priceLabel, timeLabel, buyButton })
        m_view->addSubview(v);
}

AdChapterView::~AdChapterView()
{
    // The timer repeats and its callback does nothing once the page is gone, so it is stopped here
    // instead of firing on idly.
    invalidateTimer();
}

std::int64_t AdChapterView::endDate() const
{
    if (m_currentCrystalStory)
        return m_currentCrystalStory->m_endDate;
    auto model = H::missions();
    auto offer = model && m_currentStory ? model->getFeaturedStoryWithStid(m_currentStory->stid) : nullptr;
    // Without an offer the 0 lies before any positive server time, so initializeChapter() shows
    // the chapter as expired.
    return offer ? offer->m_endDate : 0;
}

int AdChapterView::price() const
{
    if (m_currentCrystalStory)
        return m_currentCrystalStory->m_crystalRequired;
    // Missions costing 3, 5 and 2 make a chapter price of 10; with no story the price is 0.
    int sum = 0;
    if (m_currentStory)
        for (const auto& mission : m_currentStory->missionRecords())
            sum += H::toInt(mission->unlock_cost);
    return sum;
}

void AdChapterView::initializeChapter()
{
    // A second run would add another buy target and another countdown. A call made before the
    // story is set leaves the flag down, so it can be repeated.
    if (m_initialized || !m_currentStory)
        return;
    m_initialized = true;
    const std::string key = m_currentStory->name.value_or("") + ".title";
    titleLabel->setText(UITextManager::getStoriesTextByKey(key).value_or(key));
    priceLabel->setText(std::to_string(price()));
    buyButton->setTitle(H::uiText("buy", "FeaturedAdChapter"));
    // This has to wait until a shared_ptr owns the page; in the constructor the weak pointer would
    // be empty. A strong capture would make the page's own button keep it alive.
    std::weak_ptr<AdChapterView> weak = weak_from_this();
    buyButton->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock())
                self->buyButtonClicked();
        },
        ControlEventTouchUpInside);
    auto game = H::game();
    // An offer ending at 5000 with the server at 4940 leaves 60 seconds.
    m_remainingTime = static_cast<int>(endDate() - (game ? game->m_currentServerTime : 0));
    if (m_remainingTime < 1) {
        timeLabel->setText(kExpired);
        return;
    }
    m_countdownTimer = RunLoop::main().scheduleTimer(1.0, true, [weak](Timer&) {
        if (auto self = weak.lock())
            self->updateTime();
    });
}

void AdChapterView::invalidateTimer()
{
    if (m_countdownTimer)
        m_countdownTimer->invalidate();
    m_countdownTimer.reset();
}

void AdChapterView::updateTime()
{
    // Counts locally without asking for the server's time again: from 60, the sixtieth tick
    // reaches 0 and ends the offer.
    --m_remainingTime;
    if (m_remainingTime < 1) {
        timeLabel->setText(kExpired);
        // Stopped before the report, so the coordinator hears of the end once.
        invalidateTimer();
        HOGManager::sharedInstance()->showOfferTimeExpired();
        return;
    }
    timeLabel->setText(Utils::getReadableTimeFromSeconds(m_remainingTime));
}

void AdChapterView::buyButtonClicked()
{
    if (!m_currentStory)
        return;
    // Stays disabled until the answer, so a second tap cannot send a second purchase; a failure
    // enables it again.
    buyButton->setEnabled(false);
    ActionManager::sharedInstance()->executeActionId(kBuyActionId, "HOGShopBuyItemDataAction", weak_from_this(),
        Value::dictionary({ { "kind", "10" }, { "itemId", Value(std::to_string(m_currentStory->stid)) }, { "qty", "1" },
            { "source", "AdChapterView" }, { "consumeType", m_currentCrystalStory ? "7" : "5" },
            { "ybl", Value(std::to_string(price())) } }));
}

void AdChapterView::executionCompletedWithActionId(int actionId, const Value&)
{
    if (actionId != kBuyActionId || !m_currentStory)
        return;
    // Copied first, because closing the panel may release this page and its story.
    const int stid = m_currentStory->stid;
    if (auto game = H::game())
        game->addUnlockItem(3, stid);
    auto views = ViewManager::sharedInstance();
    if (auto panel = views->getPopupIfOpen(HOGManager::kSceneSelectPanel))
        panel->close();
    views->showSceneSelect(Value::dictionary({ { "stid", stid } }));
}

bool AdChapterView::executionFailedWithActionId(int actionId, const Value&)
{
    if (actionId == kBuyActionId)
        buyButton->setEnabled(true);
    return false;
}

} // namespace tessaly
