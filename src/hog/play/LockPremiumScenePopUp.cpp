/*
 * Shows one mission's picture, description and unlock price, and runs its purchase. initWithDict
 * loads the layout and passes the dictionary's mission to setDataForMission; the buy button then
 * hands that mission to ScenePurchase::start along with a weak reference to this panel. The
 * outcome comes back through the two execution callbacks, which take down the overlay under
 * kOverlayTag for the purchase's action id before they close the panel.
 */
#include "hog/play/LockPremiumScenePopUp.h"

#include "foundation/NotificationCenter.h"
#include "hog/play/ScenePurchase.h"
#include "hog/play/SceneSelectHelpers.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/IHOGGardenLink.h"
#include "server/vo/MissionVO.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

using H = SceneSelectHelpers;

LockPremiumScenePopUp::LockPremiumScenePopUp()
{
    outlet("sceneThumbnail", sceneThumbnail);
    outlet("tileText", tileText);
    outlet("sceneText", sceneText);
    outlet("buttonBuy", buttonBuy);
    outlet("buttonCancle", buttonCancle);
    outlet("buttonClose", buttonClose);
    action("buyButtonClicked:", [this](Control&) { buyButtonClicked(); });
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
}

bool LockPremiumScenePopUp::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    if (!loadLayout(kLayoutName))
        return false;
    centreViewOnScreen();
    // Data that is not keyed leaves mission unset, and buyButtonClicked then returns without doing
    // anything.
    if (data.isKeyed())
        setDataForMission(data["mission"].recordAs<MissionVO>());
    ViewManager::setCustomFontAndShadow(*view());
    return true;
}

void LockPremiumScenePopUp::setDataForMission(std::shared_ptr<MissionVO> chosen)
{
    if (!chosen)
        return;
    mission = std::move(chosen);
    H::streamImage(H::thumbnailKey(H::sceneName(*mission)), sceneThumbnail);
    const std::string description = H::missionText(mission->name.value_or("") + ".description");
    const auto split = description.find("###");
    // A description "A###B###C" puts A in tileText and B in sceneText, and C is dropped. With a
    // single "###" the second find returns npos, so sceneText takes the whole remainder. With
    // none, both labels keep the texts they had.
    if (split != std::string::npos) {
        H::setText(tileText, description.substr(0, split));
        const auto rest = description.substr(split + 3);
        H::setText(sceneText, rest.substr(0, rest.find("###")));
    }
    if (buttonCancle)
        buttonCancle->setTitle(H::uiText("cancel", kTexts));
    if (buttonBuy)
        buttonBuy->setTitle(H::uiText("unlock", kTexts) + " " + mission->unlock_cost.value_or(""));
}

void LockPremiumScenePopUp::buyButtonClicked()
{
    if (!mission)
        return;
    auto self = std::dynamic_pointer_cast<LockPremiumScenePopUp>(shared_from_this());
    // A refused start leaves the button enabled for another try; an accepted one disables it, so a
    // second tap cannot start the purchase again.
    if (!ScenePurchase::start(*this, *mission, std::weak_ptr<ActionManagerDelegate>(self), kOverlayTag, kSource, false))
        return;
    if (buttonBuy)
        buttonBuy->setEnabled(false);
}

void LockPremiumScenePopUp::hidePopUp()
{
    if (isViewLoaded())
        view()->removeFromSuperview();
}

void LockPremiumScenePopUp::executionCompletedWithActionId(int actionId, const Value&)
{
    // Completions of other actions are ignored and leave the panel open, whereas a failure closes
    // it whatever its id.
    if (actionId != ScenePurchase::kActionId || !mission)
        return;
    ScenePurchase::removeOverlay(*this, kOverlayTag);
    ScenePurchase::recordUnlock(*this, *mission);
    // The bought scene is no longer on offer in the newspaper.
    if (auto coordinator = HOGManager::of(viewManager()))
        if (const auto& garden = coordinator->startupCollaborators().garden)
            garden->removeMission(*mission);
    close();
    NotificationCenter::defaultCenter().post(names::kUpdateFeatureItems);
}

bool LockPremiumScenePopUp::executionFailedWithActionId(int actionId, const Value&)
{
    if (actionId == ScenePurchase::kActionId)
        ScenePurchase::removeOverlay(*this, kOverlayTag);
    close();
    return true;
}

} // namespace tessaly
