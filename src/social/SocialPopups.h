#pragma once

#include "foundation/Value.h"
#include "shell/popups/GenericPopUpDelegate.h"

#include <memory>

namespace tessaly {

class ViewManager;

// The social features' canned message boxes, each a generic popup with its own texts.
class SocialPopups {
public:
    static void showChallengeAlreadySentPopUp();
    static void showChallengeSentPopUp();
    static void showSuccessPlayIDPopUp();
    static void showSuccessNeighbourRequest();
    static void showInviteFailPopup();
    // The yes/no question of a challenge row: its title, message and the optional
    // "additional_text" and "profile_index"; over the social popup when it is open on that view
    // manager.
    static void showChallengePopupWithParams(
        ViewManager& manager, const Value& params, std::weak_ptr<GenericPopUpDelegate> delegate);
};

} // namespace tessaly
