/*
 * Announces missions in one of two forms, chosen by whether the dictionary holds
 * is_finish_construction. The unlock form pages through newMissionsOpened: popupCount is the index
 * of the page on screen, and hidePopUp steps it down until the panel closes. The
 * finish-construction form is a single page with wait and unlock buttons, whose gold cost is
 * refreshed when user data is updated on entering the foreground. initWithDict sets default texts,
 * loads the missions and then applies the form, so later steps override earlier ones.
 */
#include "hog/play/NewScenePopUp.h"

#include "hog/play/ISceneSelectServices.h"
#include "hog/play/SceneSelectHelpers.h"
#include "hog/scene/HOGManager.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/vo/MissionVO.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

using H = SceneSelectHelpers;

NewScenePopUp::NewScenePopUp()
{
    outlet("sceneThumbnail", sceneThumbnail);
    outlet("goldImageView", goldImageView);
    outlet("sceneName", sceneName);
    outlet("tileText", tileText);
    outlet("haveEnoughReputationLabel", haveEnoughReputationLabel);
    outlet("unlockSceneLabel", unlockSceneLabel);
    outlet("labelClose", labelClose);
    outlet("buttonAewsome", buttonAewsome);
    outlet("waitButton", waitButton);
    outlet("unlockSceneButton", unlockSceneButton);
    action("unlockSceneButtonClicked:", [this](Control&) { unlockSceneButtonClicked(); });
    action("waitButtonClicked:", [this](Control&) { waitButtonClicked(); });
    action("cancelButtonClicked:", [this](Control&) { cancelButtonClicked(); });
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
}

bool NewScenePopUp::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    // Only the unlock form sets this to true again; until then the close button closes the panel
    // directly.
    isNewSceneUnlocked = false;
    if (!loadLayout(kLayoutName))
        return false;
    centreViewOnScreen();
    H::playSound("NewSceneUnlocked");
    // The defaults first, so that each form's own texts stand.
    H::setText(haveEnoughReputationLabel, panelText(1, kLayoutName));
    H::setText(unlockSceneLabel, panelText(2, kLayoutName));
    if (waitButton)
        waitButton->setTitle(panelText(3, kLayoutName));
    if (buttonAewsome)
        buttonAewsome->setTitle(panelText(5, kLayoutName));
    if (data.isKeyed()) {
        // Loading comes before the form is chosen, because it sets popupCount and the
        // finish-construction form must be able to reset it.
        loadPopupData(data["missions"]);
        // Only the presence of a non-nullish entry matters here; its value is not read.
        if (!data["is_finish_construction"].isNullish()) {
            for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>> {
                     waitButton, unlockSceneButton, unlockSceneLabel, goldImageView, haveEnoughReputationLabel })
                H::setHidden(v, false);
            // One page: the first hide closes.
            popupCount = 0;
            for (const std::shared_ptr<View>& v :
                std::initializer_list<std::shared_ptr<View>> { tileText, buttonAewsome, labelClose })
                H::setHidden(v, true);
            H::setText(haveEnoughReputationLabel, panelText(6, kLayoutName));
            std::string line = panelText(7, kLayoutName);
            const std::string title = newMissionsOpened.empty()
                ? std::string()
                : H::missionText(newMissionsOpened.front()->name.value_or("") + ".title");
            // With the title "Attic", a text "Open %@ now" becomes "Open Attic now", while "Open"
            // without the marker becomes "Open Attic".
            if (line.find("%@") != std::string::npos)
                H::replaceAll(line, "%@", title);
            else
                line += " " + title;
            H::setText(unlockSceneLabel, line);
            updateConstructionCost();
            // The observer holds the panel weakly, so it does not keep it alive, and a
            // notification that comes after the panel is gone does nothing.
            std::weak_ptr<NewScenePopUp> weak = std::dynamic_pointer_cast<NewScenePopUp>(shared_from_this());
            m_foregroundObserver = NotificationCenter::defaultCenter().observe(
                IMainViewController::kUserDataUpdatedInEnteringForeground, nullptr, [weak](const Notification&) {
                    if (auto self = weak.lock())
                        self->updateConstructionCost();
                });
        } else {
            for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>> {
                     waitButton, unlockSceneButton, unlockSceneLabel, goldImageView })
                H::setHidden(v, true);
            H::setHidden(haveEnoughReputationLabel, false);
            if (haveEnoughReputationLabel)
                haveEnoughReputationLabel->setFont(Font("ClarendonTextTF", ProgramSettings::isPadDevice() ? 22 : 32));
            H::setText(haveEnoughReputationLabel, panelText(8, kLayoutName));
            for (const std::shared_ptr<View>& v :
                std::initializer_list<std::shared_ptr<View>> { buttonAewsome, labelClose, tileText })
                H::setHidden(v, false);
            isNewSceneUnlocked = true;
        }
    }
    ViewManager::setCustomFontAndShadow(*view());
    return true;
}

// Replaces the list with the entries that are MissionVO records and skips the rest. If none
// remain, the texts, the picture and popupCount stay as they were.
void NewScenePopUp::loadPopupData(const Value& missions)
{
    newMissionsOpened.clear();
    if (missions.isArray())
        for (const Value& item : missions.items())
            if (auto mission = item.recordAs<MissionVO>())
                newMissionsOpened.push_back(mission);
    if (newMissionsOpened.empty())
        return;
    H::setText(tileText, H::uiText("title", "MissionUnlockConfirmation"));
    // Three missions give 2, so index 2 is shown first, then 1, then 0, and the hide on index 0
    // closes the panel.
    popupCount = static_cast<int>(newMissionsOpened.size()) - 1;
    loadImages(popupCount);
}

void NewScenePopUp::loadImages(int index)
{
    // The range is checked before the cast, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int>(newMissionsOpened.size()))
        return;
    const auto& mission = *newMissionsOpened[static_cast<std::size_t>(index)];
    H::streamImage(H::thumbnailKey(H::sceneName(mission)), sceneThumbnail);
    H::setText(sceneName, H::missionText(mission.name.value_or("") + ".title"));
}

void NewScenePopUp::updateConstructionCost()
{
    auto game = server().model<GameModel>();
    // Without a game model the cost shown is 0.
    const int cost = game ? game->getBuildingRemainingConstructionTimeCost() : 0;
    if (unlockSceneButton)
        unlockSceneButton->setTitle(panelText(4, kLayoutName) + " " + std::to_string(cost));
    if (unlockSceneButton && goldImageView) {
        const Rect button = unlockSceneButton->frame();
        Rect image = goldImageView->frame();
        // Places the image's right edge 20 points inside the button's: a button at x 100 with
        // width 200 and an image 30 wide give x 250, so the image ends at 280. The position
        // derives from the button, not from the image's old x, so repeated calls do not make it
        // drift.
        image.origin.x = button.origin.x + button.size.width - image.size.width - 20;
        goldImageView->setFrame(image);
    }
}

void NewScenePopUp::hidePopUp()
{
    if (!isViewLoaded())
        return;
    // Every mission of the list is shown, from the last to the first; the first closes.
    if (popupCount > 0) {
        --popupCount;
        loadImages(popupCount);
        return;
    }
    close();
}

void NewScenePopUp::showTutorialStep()
{
    // The step is posted only while the helper reports a tutorial for the current scene manager.
    if (H::tutorial(HOGManager::of(viewManager())))
        H::postTutorialStep(26, 1);
}

void NewScenePopUp::unlockSceneButtonClicked()
{
    // With no services installed, nothing is sent and the panel just closes.
    if (auto services = ISceneSelectServices::installed())
        services->sendFinishAllConstruction();
    close();
}

void NewScenePopUp::cancelButtonClicked()
{
    // The tutorial step goes out before hidePopUp, which may close the panel.
    showTutorialStep();
    hidePopUp();
}

void NewScenePopUp::closeButtonClicked()
{
    // In the unlock form the close button behaves like cancel and moves to the next page; in the
    // finish-construction form it closes at once.
    if (isNewSceneUnlocked) {
        showTutorialStep();
        hidePopUp();
    } else {
        close();
    }
}

} // namespace tessaly
