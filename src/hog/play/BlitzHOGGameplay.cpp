/*
 * Plays a hidden-object round against a clock on top of StandardHOGGamePlay. initializeView()
 * connects the clock's end, prepares both HUDs and lays the start panel over them. When the clock
 * runs out, GameTimeOver() blocks scene touches and ends the play; showSceneComplete() then
 * replaces the dark view with the blitz score panel. The HUDs come from the scene session, so this
 * class sets them up and resets them but does not create them.
 */
#include "hog/play/BlitzHOGGameplay.h"

#include "hog/play/BlitzGameStartPopUp.h"
#include "hog/play/FinalScorePanelBlitz.h"
#include "hog/play/ProgressStatusVO.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/HogTopHudController.h"
#include "hog/scene/SceneModel.h"
#include "hog/scene/SceneSession.h"
#include "hog/scene/UIHOGScene.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/texts/UITextManager.h"
#include "shell/ViewManager.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

std::string bottomPanelText(const char* key)
{
    return UITextManager::getPanelTextByKey(key, StandardHOGGamePlay::kBottomHudPanel).value_or("");
}

} // namespace

BlitzHOGGameplay::BlitzHOGGameplay(std::weak_ptr<ViewManager> views)
    : StandardHOGGamePlay(std::move(views))
{
}

BlitzHOGGameplay::~BlitzHOGGameplay()
{
    // The HUD comes from the session and may outlive this play, so its blitz timer must not be
    // left set for the next one.
    if (hogBottomHud)
        hogBottomHud->resetBlitzTimer();
    // The layer holds the panel's view as well, so letting go of the pointer alone would leave it
    // on screen.
    if (m_startPopUp && m_startPopUp->isViewLoaded())
        m_startPopUp->view()->removeFromSuperview();
}

void BlitzHOGGameplay::initializeView()
{
    auto views = this->views();
    const auto& layer = views ? views->hogLayer() : nullptr;
    // The handler captures a bare this, so the connection must not outlast the play.
    m_clockEnded = scenes().signals().blitzClockEnded.connect([this] { GameTimeOver(); });
    hogBottomHud = scenes().bottomHud();
    hogBottomHud->reset_pic_hint();
    hogBottomHud->setHogBlitzMode();
    if (layer)
        layer->addSubview(hogBottomHud->view);
    hogTopHud = scenes().topHud();
    hogTopHud->updateData();
    if (layer)
        layer->addSubview(hogTopHud->view);
    hogTopHud->updateComboWithValue(itemBonusCount - 1);
    m_startPopUp = std::make_shared<BlitzGameStartPopUp>(coordinator());
    // Added after both HUD views, so that it lies on top of them.
    if (m_startPopUp->initWithNibName() && layer)
        layer->addSubview(m_startPopUp->view());
    computeScores();
    setValidMovieClips();
    // Kept for the round: updateCounters() prints this stored total and does not recount.
    totalItems = totalObjects();
    TRACE_LINE(kTraceInfo, "self.totalItems is {}", totalItems);
    updateCounters();
    if (hogTopHud->scoreText)
        hogTopHud->scoreText->setHidden(true);
    if (hogTopHud->scoreValue)
        hogTopHud->scoreValue->setHidden(true);
}

std::int32_t BlitzHOGGameplay::totalObjects() const
{
    // With 2 found, 5 being sought of which 1 is a dummy, and 10 still to come, the total is 2 + 4
    // + 10 = 16.
    std::int32_t total = objectFound;
    if (auto model = server().model<SceneModel>()) {
        for (const auto& item : model->itemsCurrentlySeeking())
            if (!SceneModel::isDummyItem(item))
                ++total;
        total += static_cast<std::int32_t>(model->itemsToFind().size());
    }
    return total;
}

void BlitzHOGGameplay::updateCounters()
{
    const std::string text = bottomPanelText("1") + " " + std::to_string(objectFound) + " / "
        + std::to_string(totalItems) + " " + bottomPanelText("2");
    if (hogBottomHud && hogBottomHud->_txtNumFound) {
        // Both HUDs receive the same text, but only the top one shows it.
        hogBottomHud->_txtNumFound->setText(text);
        hogBottomHud->_txtNumFound->setHidden(true);
    }
    if (hogTopHud && hogTopHud->txtNumFound) {
        hogTopHud->txtNumFound->setText(text);
        hogTopHud->txtNumFound->setHidden(false);
    }
}

void BlitzHOGGameplay::GameTimeOver()
{
    // A round that already ended by its list saves once and opens one panel.
    if (hasEnded()) {
        TRACE_LINE(kTraceInfo, "blitz clock ran out after the round ended: ignored");
        return;
    }
    m_timeOver = true;
    // Touches go off before endPlay(), so taps are already blocked while the save waits out its
    // delay.
    scenes().scene()->disableSceneTouch = true;
    endPlay(kTimeOverSaveDelay);
}

void BlitzHOGGameplay::showSceneComplete(const Value& dataVO)
{
    if (const auto& dark = scenes().scene()->darkView())
        dark->setHidden(true);
    if (auto views = this->views())
        views->show<FinalScorePanelBlitz>({ .found = std::int32_t(objectFound),
            .total = std::int32_t(totalObjects()),
            .progress = recordFrom<ProgressStatusVO>(dataVO) });
}

} // namespace tessaly
