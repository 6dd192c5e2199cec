/*
 * Puts the challenge question to the player and sends the challenge when it is accepted. The
 * caller passes the neighbour, the message and the button of the row it came from; accepting sends
 * the current mission's id, marks that button, records the mission as challenged and closes. The
 * other two buttons just close.
 */
#include "hog/play/ChallengePopUp.h"

#include "hog/play/ISceneSelectServices.h"
#include "hog/play/SceneSelectHelpers.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/vo/MissionVO.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace tessaly {

using H = SceneSelectHelpers;

ChallengePopUp::ChallengePopUp()
{
    outlet("headerText", headerText);
    outlet("messageText", messageText);
    outlet("picView", picView);
    outlet("challengeButton", challengeButton);
    outlet("cancleButton", cancleButton);
    action("challengeButtonClicked:", [this](Control&) { challengeButtonClicked(); });
    action("cancleButtonClicked:", [this](Control&) { cancleButtonClicked(); });
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
}

bool ChallengePopUp::initWith(const Args& args)
{
    BasePanel::init();
    // Without a layout the popup reports failure before it has stored the neighbour or the row's
    // button.
    if (!loadLayout(kLayoutName))
        return false;
    H::setText(messageText, args.message);
    uid = args.uid;
    uiBtnUpdate = args.rowButton;
    centreViewOnScreen();
    const bool pad = ProgramSettings::isPadDevice();
    if (headerText)
        headerText->setFont(Font("ClarendonTextTF", pad ? 26 : 36));
    if (messageText)
        messageText->setFont(Font("ClarendonTextTF", pad ? 18 : 24));
    H::setText(headerText, panelText(1, kLayoutName));
    if (challengeButton)
        challengeButton->setTitle(panelText(2, kLayoutName));
    if (cancleButton)
        cancleButton->setTitle(panelText(3, kLayoutName));
    return true;
}

void ChallengePopUp::challengeButtonClicked()
{
    auto game = server().model<GameModel>();
    // The id is empty when there is no game model, no current mission, or a mission without an id.
    const std::string mid = game && game->currentMission ? game->currentMission->mid.value_or("") : std::string();
    auto services = ISceneSelectServices::installed();
    if (services)
        services->sendChallenge(uid, H::toInt(std::optional<std::string>(mid)));
    // Marked at once: the answer and its messages belong to the challenge side.
    if (auto button = uiBtnUpdate.lock()) {
        // The button is held weakly, so a row that has gone is skipped. The picture is set for all
        // four states because the next step disables the button, which would otherwise show its
        // disabled picture.
        for (unsigned state :
            { ControlStateNormal, ControlStateHighlighted, ControlStateSelected, ControlStateDisabled })
            button->setImage(Image::named(kCheckPicture), state);
        button->setEnabled(false);
    }
    // Without installed services nothing is sent or recorded, yet the row is still marked and the
    // popup closes.
    if (services)
        services->addChallengedMission(uid, mid);
    close();
}

} // namespace tessaly
