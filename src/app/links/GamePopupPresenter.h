#pragma once

#include "server/Backend/IPopupPresenter.h"
#include "shell/popups/GenericPopUpDelegate.h"

#include <memory>

namespace tessaly {

// The gateway's and the shell's popups as the game shows them: the generic popup's canned
// messages and popups by class name through the view manager. With no one to answer (a headless
// run without a script), a fatal popup's main button is pressed on the next turn of the run loop,
// so the process still ends with its cause's status.
class GamePopupPresenter : public IPopupPresenter,
                           public GenericPopUpDelegate,
                           public std::enable_shared_from_this<GamePopupPresenter> {
public:
    explicit GamePopupPresenter(bool autoDismissFatal = false)
        : m_autoDismissFatal(autoDismissFatal)
    {
    }

    void showServiceCallErrorPopUpWithErrorMessage(const std::string& message) override;
    void showForcedUpdatePopUp() override;
    void showLoadingFailedPopUp() override;
    void showServiceCallFailurePopUp(
        const std::optional<std::string>& message, const std::optional<std::string>& title) override;
    void showPopup(const std::string& className, PopupParent parent, const Value& data) override;
    void showForceRestartPopup();

    // The main view controller's answers to the popups it owns (forced update, skip scene).
    void onButtonClick(Control* sender, int buttonId, GenericPopUp& popup) override;

private:
    void dismissFatalSoon();

    bool m_autoDismissFatal;
};

} // namespace tessaly
