#pragma once

#include "shell/popups/GenericPopUpDelegate.h"

#include <memory>
#include <string>

namespace tessaly {

// The garden's canned message boxes, each a generic popup with its own texts.
class GardenPopups {
public:
    // A finished wonder to share: its name in the message, its picture in front.
    static void showWonderCompletePopUp(
        const std::string& wonderName, const std::string& wonderImage, std::weak_ptr<GenericPopUpDelegate> delegate);
};

} // namespace tessaly
