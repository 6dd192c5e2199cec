/*
 * Shows what a quest still asks for, in up to three rows, and counts down when the quest belongs
 * to a time-crystal story. Opening it loads the layout, takes the quest from the data, looks up
 * its story and starts a one-second timer if time is left. The remaining seconds are counted
 * locally and set again from the server's time when the game returns to the foreground. Both
 * buttons do the same: they tell the tutorial, or point an arrow for one particular quest, and
 * then close.
 */
#include "quests/QuestReminderPopUp.h"

#include "foundation/StringUtils.h"
#include "quests/QuestManager.h"
#include "quests/QuestObject.h"
#include "quests/QuestPopupData.h"
#include "quests/QuestUIManager.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/modelInterface/Utils.h"
#include "server/texts/UITextManager.h"
#include "server/vo/CrystalStoryVO.h"
#include "shell/IMainViewController.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <algorithm>

#include <fmt/format.h>

namespace tessaly {

namespace {

} // namespace

QuestReminderPopUp::QuestReminderPopUp(QuestPopupLinks links)
    : m_links(std::move(links))
{
    outlet("headerText", headerText);
    outlet("hintText", hintText);
    // The layout numbers its rows from 1 while the arrays start at 0, so "questView1" goes to
    // questView[0].
    for (int i = 0; i < kRows; ++i) {
        const std::string n = std::to_string(i + 1);
        outlet("questView" + n, questView[i]);
        outlet("questImage" + n, questImage[i]);
        outlet("questNameText" + n, questNameText[i]);
        outlet("questStatusText" + n, questStatusText[i]);
        outlet("questStatusImg" + n, questStatusImg[i]);
    }
    outlet("imgClockView", imgClockView);
    outlet("imgTCIconView", imgTCIconView);
    outlet("lblTCRemainingTime", lblTCRemainingTime);
    outlet("closeButton", closeButton);
    outlet("crossButton", crossButton);
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
    action("crossButtonClicked:", [this](Control&) { crossButtonClicked(); });
}

// A popup can be destroyed without close() having run; the repeating timer is ended here too.
QuestReminderPopUp::~QuestReminderPopUp()
{
    stopCountdown();
}

// The end date is widened to 64 bits before the subtraction. With an end of 1000 and a server time
// of 940 it gives 60; past the end it goes negative, and without a story it is 0.
std::int64_t QuestReminderPopUp::secondsLeftOnOffer() const
{
    auto game = server().model<GameModel>();
    const std::int64_t now = game ? game->m_currentServerTime : 0;
    return m_tcStory ? static_cast<std::int64_t>(m_tcStory->m_endDate) - now : 0;
}

bool QuestReminderPopUp::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    // The outlets are filled by the layout, so every label and row below relies on this having
    // succeeded.
    if (!loadLayout(kClassName))
        return false;
    ViewManager::setCustomFontAndShadow(*view());
    centreViewOnScreen();

    qObject = QuestPopupData::questFrom(data);
    if (qObject) {
        if (auto missions = server().model<HOGModel>())
            m_tcStory = missions->getTCStoryWithStid(intValueOf(Value(qObject->stid)));
    }
    if (m_tcStory) {
        m_remainingTime = secondsLeftOnOffer();
        // An offer already over gets its text at once, and neither timer nor observer is set up.
        if (m_remainingTime < 1) {
            lblTCRemainingTime->setText(Utils::localUIText("offer_expired", kClassName, kOfferExpired));
        } else {
            std::weak_ptr<ViewController> weak = weak_from_this();
            // The timer's block holds the popup weakly, so the run loop does not keep a closed
            // popup alive, and a tick after its end finds nothing to update.
            m_countdownTimer = RunLoop::main().scheduleTimer(1.0, true, [weak](Timer&) {
                if (auto self = std::dynamic_pointer_cast<QuestReminderPopUp>(weak.lock()))
                    self->updateTime();
            });
            m_foregroundObserver
                = NotificationCenter::defaultCenter().observe(IMainViewController::kUserDataUpdatedInEnteringForeground,
                    nullptr, [this](const Notification&) { applicationComesFromBackground(); });
        }
    } else {
        lblTCRemainingTime->setHidden(true);
        imgClockView->setHidden(true);
        imgTCIconView->setHidden(true);
    }

    const bool pad = ProgramSettings::isPadDevice();
    headerText->setFont(Font { ViewManager::kGameFont, pad ? 30.0 : 38.0 });
    hintText->setFont(Font { ViewManager::kGameFont, pad ? 16.0 : 26.0 });
    for (const auto& row : questView)
        row->setHidden(true);

    if (qObject) {
        headerText->setText(qObject->title);
        hintText->setText(qObject->hint);
        std::vector<std::string> keys;
        for (const auto& [key, action] : qObject->actionsDictionary)
            keys.push_back(key);
        // Rows follow the text order of the keys, so "10" would come before "2". The order decides
        // which three actions are shown when there are more.
        std::sort(keys.begin(), keys.end());
        auto quests = m_links.quests.lock();
        for (int i = 0; i < kRows && i < static_cast<int>(keys.size()); ++i) {
            const auto& action = qObject->actionsDictionary[keys[static_cast<std::size_t>(i)]];
            // A missing action leaves its row hidden; no later action moves up to fill the gap.
            if (!action)
                continue;
            m_shownKeys.push_back(keys[static_cast<std::size_t>(i)]);
            questView[i]->setHidden(false);
            questNameText[i]->setText(action->description);
            // A row shows either the done mark or the count. With a target of 5, a count of 2
            // hides the mark and writes "2 / 5", while 5 or more hides the text and leaves the
            // mark.
            if (action->completedCount >= intValueOf(Value(action->actionValue))) {
                questStatusText[i]->setHidden(true);
            } else {
                questStatusImg[i]->setHidden(true);
                questStatusText[i]->setText(fmt::format("{} / {}", action->completedCount, action->actionValue));
            }
            // Without a quest manager or a known icon the row keeps the picture its layout gave
            // it.
            if (auto icon = quests ? quests->getActionIcon(action->actionType) : std::nullopt)
                questImage[i]->setImage(Image::namedUncached(*icon));
        }
    }
    closeButton->setTitle(UITextManager::getPanelTextByKey("1", kPanelName).value_or(std::string(kPanelName) + ".a1"));
    return true;
}

// May be called repeatedly: the reset leaves no timer for the next call to invalidate. Expiry,
// closing and the destructor all come through here.
void QuestReminderPopUp::stopCountdown()
{
    if (m_countdownTimer)
        m_countdownTimer->invalidate();
    m_countdownTimer.reset();
}

void QuestReminderPopUp::close()
{
    stopCountdown();
    m_foregroundObserver.reset();
    BasePanel::close();
}

void QuestReminderPopUp::closeButtonClicked()
{
    // Holds the popup through the handler, since close() may release the last outside reference to
    // it.
    auto self = shared_from_this();
    sendTutorialNotification();
    close();
}

void QuestReminderPopUp::crossButtonClicked()
{
    auto self = shared_from_this();
    sendTutorialNotification();
    close();
}

void QuestReminderPopUp::updateTime()
{
    // Each tick takes one second off the local count instead of asking for the server's time. From
    // 2, the next tick shows one second left and the one after it shows the expired text and stops
    // the timer.
    --m_remainingTime;
    if (m_remainingTime < 1) {
        lblTCRemainingTime->setText(Utils::localUIText("offer_expired", kClassName, kOfferExpired));
        stopCountdown();
        return;
    }
    // The store's words hold "%time%" where the time left goes; without them the English line.
    const auto seconds = static_cast<std::int32_t>(m_remainingTime);
    const std::string expires = Utils::localUIText("expires", kClassName, "");
    lblTCRemainingTime->setText(expires.find("%time%") == std::string::npos
            ? fmt::format(fmt::runtime(kExpiresFormat), Utils::getReadableTimeFromSeconds(seconds))
            : replaceAll(expires, "%time%", Utils::getLocalReadableTimeFromSeconds(seconds)));
}

// The timer does not tick while the app is suspended, so the count is taken afresh from the
// server's time. If the offer ended meanwhile, the next tick finds a value below 1 and shows it as
// expired.
void QuestReminderPopUp::applicationComesFromBackground()
{
    if (m_tcStory)
        m_remainingTime = secondsLeftOnOffer();
}

void QuestReminderPopUp::sendTutorialNotification()
{
    auto main = m_links.main.lock();
    // A running tutorial takes precedence: its step is posted and the arrow is left out, whatever
    // the quest is.
    if (main && main->isTutorialMode()) {
        NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
            Value::dictionary(
                { { names::kTutorialStepKey, kTutorialStep }, { names::kStepModeKey, kTutorialStepMode } }));
        return;
    }
    if (!qObject || qObject->questName != kNeighbourQuest)
        return;
    auto hud = m_links.hud.lock();
    if (!hud)
        return;
    auto views = viewManager();
    const Point at = ProgramSettings::isPadDevice() ? Point { 270, 630 } : Point { 418, 570 };
    hud->animateArrowBy(
        at, kArrowDirection, kArrowRepeats, views ? views->isoLayer().get() : nullptr, QuestUIManager::kGardenArrowTag);
    // Set together with the arrow, so a quest other than kNeighbourQuest, or a missing hud, leaves
    // the flag as it was.
    hud->showNeighborTabArrow4LuluQuest = true;
}

} // namespace tessaly
