/*
 * Presents a locked scene and, when a gold price is given, sells it. initWithDict takes the
 * mission, reputation and price from the dictionary, and setDataWithRep chooses from them which
 * controls show and which body text is filled in. Buying goes through ScenePurchase::start, whose
 * result arrives in the execution callbacks. A completed purchase is recorded before the game
 * model and the reputation display are told to update, and then the panel closes.
 */
#include "hog/play/LockScenePopUp.h"

#include "hog/play/ScenePurchase.h"
#include "hog/play/SceneSelectHelpers.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IGameScreens.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/vo/MissionVO.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

using H = SceneSelectHelpers;

LockScenePopUp::LockScenePopUp()
{
    outlet("sceneThumbnail", sceneThumbnail);
    outlet("tileText", tileText);
    outlet("sceneText", sceneText);
    outlet("unlcokForLabel", unlcokForLabel);
    outlet("cancelLabel", cancelLabel);
    outlet("buttonBuy", buttonBuy);
    outlet("buttonCancle", buttonCancle);
    outlet("buttonOk", buttonOk);
    outlet("buttonClose", buttonClose);
    action("buyButtonClicked:", [this](Control&) { buyButtonClicked(); });
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
}

bool LockScenePopUp::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    if (!loadLayout(kLayoutName))
        return false;
    centreViewOnScreen();
    if (data.isKeyed()) {
        // The mission has to be set before setDataWithRep runs, because that method returns at
        // once without one.
        mission = data["mission"].recordAs<MissionVO>();
        setDataWithRep(H::toInt(data["reputation"]), H::toInt(data["gold"]), H::toInt(data["mid"]));
        if (buttonBuy)
            buttonBuy->setEnabled(true);
    }
    ViewManager::setCustomFontAndShadow(*view());
    if (buttonCancle)
        buttonCancle->setTitle(panelText(1, kClassName));
    return true;
}

void LockScenePopUp::setDataWithRep(int reputation, int gold, int)
{
    if (!mission)
        return;
    // Everything is hidden first, so a repeated call with another price leaves no control showing
    // from the earlier one.
    for (const std::shared_ptr<View>& v :
        std::initializer_list<std::shared_ptr<View>> { buttonCancle, buttonOk, buttonBuy, unlcokForLabel, cancelLabel })
        H::setHidden(v, true);
    const std::string description = H::uiText("description1", kTexts);
    std::string body = description;
    // A price below 1 means there is nothing to buy: only the OK button returns and the body stays
    // at description1. A price of 5 shows the buy and cancel controls instead, and puts 5 at the
    // end of the buy title.
    if (gold < 1) {
        H::setHidden(buttonOk, false);
    } else {
        for (const std::shared_ptr<View>& v :
            std::initializer_list<std::shared_ptr<View>> { buttonBuy, buttonCancle, unlcokForLabel, cancelLabel })
            H::setHidden(v, false);
        if (buttonBuy)
            buttonBuy->setTitle(H::uiText("unlock", kTexts) + " " + std::to_string(gold));
        auto player = server().model<UserModel>();
        // A reputation argument of 0 replaces the body altogether. Otherwise description1 is
        // extended, on a pad with description2 and on other devices with the player's cash, which
        // reads 0 when there is no user model.
        if (reputation == 0)
            body = H::uiText("description3", kTexts);
        else if (ProgramSettings::isPadDevice())
            body = description + "\n\n" + H::uiText("description2", kTexts);
        else
            body = description + ".\n\n" + panelText(1, kLayoutName) + " "
                + std::to_string(player ? player->realCash() : 0);
    }
    loadImages();
    auto player = server().model<UserModel>();
    // Filling comes after the body is chosen, so placeholders in any of the variants are replaced.
    H::setText(sceneText, fillBody(body, reputation, player ? player->reputation() : 0, gold));
    if (buttonOk)
        buttonOk->setTitle(H::uiText("okay", kTexts));
    H::setText(tileText, H::uiText("heading", kTexts));
}

std::string LockScenePopUp::fillBody(std::string body, int reputation, int playerReputation, int gold)
{
    // With reputation 120, playerReputation 85 and gold 6, the two placeholders become 35 and 6.
    // The body is taken by value, so the caller's string stays as it was.
    H::replaceAll(body, "%numReputation%", std::to_string(reputation - playerReputation));
    H::replaceAll(body, "%goldString%", std::to_string(gold));
    return body;
}

void LockScenePopUp::loadImages()
{
    if (mission)
        H::streamImage(H::thumbnailKey(H::sceneName(*mission)), sceneThumbnail);
}

void LockScenePopUp::buyButtonClicked()
{
    if (!mission)
        return;
    // The purchase receives a weak reference, which does not keep this panel alive while the
    // action is pending.
    auto self = std::dynamic_pointer_cast<LockScenePopUp>(shared_from_this());
    if (!ScenePurchase::start(
            *this, *mission, std::weak_ptr<ActionManagerDelegate>(self), kOverlayTag, kClassName, true))
        return;
    if (buttonBuy)
        buttonBuy->setEnabled(false);
}

void LockScenePopUp::executionCompletedWithActionId(int actionId, const Value&)
{
    // The unlock steps need both the purchase's id and a mission, but the panel closes after any
    // completed action.
    if (actionId == ScenePurchase::kActionId && mission) {
        ScenePurchase::removeOverlay(*this, kOverlayTag);
        ScenePurchase::recordUnlock(*this, *mission);
        if (auto game = server().model<GameModel>())
            game->setUserMissions();
        if (const auto& screens = server().game().screens)
            screens->updateReputation();
    }
    close();
}

bool LockScenePopUp::executionFailedWithActionId(int actionId, const Value&)
{
    // The busy overlay would block every touch below it: it goes with a failure too.
    if (actionId == ScenePurchase::kActionId)
        ScenePurchase::removeOverlay(*this, kOverlayTag);
    close();
    return true;
}

} // namespace tessaly
