/*
 * Opens ready-made boxes through GenericPopUp. Five differ only in the arguments they give to
 * GenericPopUp::plain, while the challenge question builds its own data and can report to a
 * delegate.
 */
#include "social/SocialPopups.h"

#include "shell/SharedNames.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"

namespace tessaly {

void SocialPopups::showChallengeAlreadySentPopUp()
{
    GenericPopUp::open(GenericPopUp::plain(10, 11, 4));
}

void SocialPopups::showChallengeSentPopUp()
{
    GenericPopUp::open(GenericPopUp::plain(14, 15, 4));
}

void SocialPopups::showSuccessPlayIDPopUp()
{
    GenericPopUp::open(GenericPopUp::plain(27, 28, 4, true));
}

void SocialPopups::showSuccessNeighbourRequest()
{
    GenericPopUp::open(GenericPopUp::plain(27, 29, 4));
}

void SocialPopups::showInviteFailPopup()
{
    GenericPopUp::open(GenericPopUp::plain(10, 45, 4, true));
}

void SocialPopups::showChallengePopupWithParams(
    ViewManager& manager, const Value& params, std::weak_ptr<GenericPopUpDelegate> delegate)
{
    Value data = Value::dictionary({ { GenericPopUp::kStyleKey, 3 }, { GenericPopUp::kTitleKey, params["title"] },
        { GenericPopUp::kMessageKey, params["message"] }, { "LeftButtonText", Value(GenericPopUp::popupText(43)) },
        { "RightButtonText", Value(GenericPopUp::popupText(44)) } });
    // Optional entries are copied only when present, and under new names: "additional_text"
    // becomes "additionalText" and "profile_index" becomes "profileIndex".
    if (const Value* extra = params.find("additional_text"))
        data.set("additionalText", *extra);
    if (const Value* index = params.find("profile_index"))
        data.set("profileIndex", *index);
    auto social = manager.isPopupVisible(names::kSocialPopUp);
    auto popup = std::dynamic_pointer_cast<GenericPopUp>(
        manager.showPopup(GenericPopUp::kClassName, social ? social->view().get() : manager.popupLayer().get(), data));
    // The cast gives null when no generic popup came back, and a delegate that has already gone is
    // not set; in both cases the call ends quietly.
    if (popup && !delegate.expired())
        popup->setDelegate(std::move(delegate));
}

} // namespace tessaly
