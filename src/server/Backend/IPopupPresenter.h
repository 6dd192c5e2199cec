#pragma once

#include "foundation/Value.h"

#include <optional>
#include <string>

namespace tessaly {

// Where a popup is added: the main view controller's view or the view manager's popup layer.
enum class PopupParent { MainView, PopupLayer };

// The popups that the gateway opens: the canned messages of the generic popup and opening a
// popup by class name through the view manager. The fatal ones end the process when dismissed
// (through ProcessExit).
class IPopupPresenter {
public:
    virtual ~IPopupPresenter() = default;

    // The connection-error popup; fatal.
    virtual void showServiceCallErrorPopUpWithErrorMessage(const std::string& message) = 0;
    // The server answers again: the connection-error popup closes, if it is up.
    virtual void closeServiceCallErrorPopUp() = 0;
    // The forced-update popup; stays open.
    virtual void showForcedUpdatePopUp() = 0;
    // The loading-failed popup; fatal.
    virtual void showLoadingFailedPopUp() = 0;
    // The service-failure popup with a message and title (defaults when absent); fatal.
    virtual void showServiceCallFailurePopUp(
        const std::optional<std::string>& message, const std::optional<std::string>& title)
        = 0;
    // Opens a popup by class name with its data dictionary.
    virtual void showPopup(const std::string& className, PopupParent parent, const Value& data) = 0;
};

} // namespace tessaly
