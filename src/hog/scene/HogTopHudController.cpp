/*
 * Runs the bar above a hidden-object scene. build() connects the layout and puts an animated bar
 * into each bar container; it has to run before updateData() or a combo update, which use those
 * bars unchecked. initializeHud() then sets the title and a zero score, and the update methods
 * change the running values. A tap on the home button opens a popup, and outside the tutorial its
 * answer comes back to onButtonClick(), which can abort the mission and hide the scene.
 */
#include "hog/scene/HogTopHudController.h"
#include "hog/scene/SceneSession.h"

#include "foundation/ConsoleLog.h"
#include "hog/scene/HOGManager.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/texts/UITextManager.h"
#include "server/vo/MissionVO.h"
#include "shell/BasePanel.h"
#include "shell/IMainViewController.h"
#include "shell/ViewManager.h"
#include "shell/effects/HudAnimatedBars.h"
#include "shell/popups/GenericPopUp.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

#include <fmt/format.h>

#include <mutex>

namespace tessaly {

namespace {

// The current game session's.
std::shared_ptr<MissionVO> currentMission(ServerSession& server)
{
    auto game = server.model<GameModel>();
    return game ? game->currentMission : nullptr;
}

// A key without a text comes back as itself, so the popup shows the key rather than a blank.
std::string uiText(const char* key)
{
    return UITextManager::getUITextByKey(key, HogTopHudController::kExitTexts).value_or(key);
}

} // namespace

std::shared_ptr<HogTopHudController> HogTopHudController::getInstance()
{
    return SceneSession::answer([](SceneSession& scenes) { return scenes.topHud(); });
}

HogTopHudController::HogTopHudController(SceneSession& scenes)
    : m_scenes(&scenes)
{
    // The outlets are registered here so that they are in place when build() hands this object to
    // the layout loader.
    outlet("view", view);
    outlet("scoreBarView", scoreBarView);
    outlet("bonousBarView", bonousBarView);
    outlet("scoreValue", scoreValue);
    outlet("scoreText", scoreText);
    outlet("comboText", comboText);
    outlet("_hogName", _hogName);
    outlet("txtNumFound", txtNumFound);
    outlet("homeButton", homeButton);
    action("homeButtonTapped:", [this](Control&) { homeButtonTapped(); });
}

void HogTopHudController::build()
{
    auto loaded = LayoutLoader::load(kLayoutName, *this);
    // A failed load and a layout without a view end the same way: the error is logged and an empty
    // view stands in, so the steps below have something to work on.
    if (!loaded || !view) {
        ConsoleLog::error(loaded ? std::string("the layout HogTopHud has no view") : loaded.error());
        view = std::make_shared<View>(Rect {});
    }
    ViewManager::setCustomFont(*view);
    // The containers are read for their size and take subviews below, so a missing one is replaced
    // by a zero-sized view. The labels get no such replacement, which is why each use of them
    // checks for null.
    if (!bonousBarView)
        bonousBarView = std::make_shared<View>(Rect {});
    if (!scoreBarView)
        scoreBarView = std::make_shared<View>(Rect {});
    _bonousBar = std::make_shared<HudAnimatedBars>(Rect { { 0, 0 }, bonousBarView->frame().size });
    _scoreBar = std::make_shared<HudAnimatedBars>(Rect { { 0, 0 }, scoreBarView->frame().size });
    _scoreBar->initializeWithType(HudAnimatedBars::kScore);
    _bonousBar->initializeWithType(HudAnimatedBars::kBonus);
    bonousBarView->addSubview(_bonousBar);
    // At the back, the fill leaves whatever else the container holds visible on top of it.
    bonousBarView->sendSubviewToBack(_bonousBar.get());
    scoreBarView->addSubview(_scoreBar);
    scoreBarView->sendSubviewToBack(_scoreBar.get());
    currentScore = 0;
    if (scoreValue)
        scoreValue->setText(ViewManager::getCommaSeparatedString(currentScore));
    if (scoreText)
        scoreText->setText(BasePanel::panelText(1, kLayoutName));
}

void HogTopHudController::initializeHud()
{
    auto mission = currentMission(m_scenes->server());
    const std::string name = mission && mission->name ? *mission->name : std::string();
    if (_hogName) {
        // A mission named "attic" gives the key "attic.title". If no text is found the key itself
        // becomes the title, and with no mission or no name that key is just ".title".
        const std::string path = fmt::format(fmt::runtime(kTitleFormat), name);
        _hogName->setText(UITextManager::getMissionTextByKey(path).value_or(path));
    }
    currentScore = 0;
    // Adding 0 leaves the score as it is and serves to write it to the label.
    updateScoreWithValue(0);
    if (homeButton)
        homeButton->setEnabled(true);
}

void HogTopHudController::updateData()
{
    _scoreBar->percentFill(100);
    _bonousBar->percentFill(0);
}

// Takes the points to add, not the new total: 100 and then 50 leave the score at 150.
void HogTopHudController::updateScoreWithValue(int points)
{
    currentScore += points;
    if (scoreValue)
        scoreValue->setText(ViewManager::getCommaSeparatedString(currentScore));
}

void HogTopHudController::updateComboWithValue(int value)
{
    // Without the label the method ends here, so the bonus bar is not refilled either.
    if (!comboText)
        return;
    if (value >= 2) {
        comboText->setHidden(false);
        comboText->setText(fmt::format("{}X {}", value, BasePanel::panelText(2, kLayoutName)));
        // Each combo of 2 or more refills the bar. A value below 2 hides the label but does not
        // touch the bar.
        _bonousBar->resetBonusBar();
    } else {
        comboText->setHidden(true);
    }
}

void HogTopHudController::disableHogTopHudButton()
{
    if (homeButton)
        homeButton->setEnabled(false);
}

void HogTopHudController::homeButtonTapped()
{
    auto controller = IMainViewController::shared();
    if (controller && controller->isTutorialMode()) {
        // This popup gets no delegate, so its button never reaches onButtonClick() and the scene
        // goes on.
        GenericPopUp::open({ Value::dictionary({ { "style", 0 }, { "title", BasePanel::panelText(3, kLayoutName) },
                                 { "message", BasePanel::panelText(4, kLayoutName) },
                                 { "button1Text", BasePanel::panelText(5, kLayoutName) }, { "popupSize", "small" } }),
            false });
        return;
    }
    // The popup gets only a weak reference to this controller, which must be owned by a shared_ptr
    // for weak_from_this() to yield one.
    GenericPopUp::open(
        { Value::dictionary({ { "style", 3 }, { "title", uiText("title_0") }, { "message", uiText("body_0") },
              { "LeftButtonText", uiText("exit") }, { "RightButtonText", uiText("continue") } }),
            false },
        weak_from_this());
}

void HogTopHudController::onButtonClick(Control*, int buttonId, GenericPopUp& popup)
{
    // Holds the popup until close() below, even if hiding the scene drops its other owners.
    auto keep = popup.shared_from_this();
    if (buttonId == kLeftButtonId) {
        m_scenes->coordinator()->hideBlitzExclamation();
        auto mission = currentMission(m_scenes->server());
        auto manager = m_scenes->coordinator();
        // A mission the mission list does not know is still the one being played.
        manager->abortFromScene(Value(mission && mission->mid ? *mission->mid : manager->currentMissionId));
        manager->hideHOGScene();
    }
    popup.close();
}

} // namespace tessaly
