#pragma once

#include "server/Backend/IPopupPresenter.h"
#include "shell/popups/GenericPopUpDelegate.h"

#include <memory>

namespace tessaly {

class IMainScreen;

// The gateway's and the shell's popups as the game shows them: the generic popup's canned
// messages and popups by class name through the view manager. With no one to answer (a headless
// run without a script), a fatal popup's main button is pressed on the next turn of the run loop,
// so the process still ends with its cause's status.
class GamePopupPresenter : public IPopupPresenter,
                           public GenericPopUpDelegate,
                           public std::enable_shared_from_this<GamePopupPresenter> {
public:
    // Main-view popups sit on the screen's view, and its answers go to it; with no screen they
    // sit on the popup layer and go unanswered.
    explicit GamePopupPresenter(bool autoDismissFatal = false, std::weak_ptr<IMainScreen> screen = {})
        : m_autoDismissFatal(autoDismissFatal)
        , m_screen(std::move(screen))
    {
    }

    void showServiceCallErrorPopUpWithErrorMessage(const std::string& message) override;
    void closeServiceCallErrorPopUp() override;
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
    std::weak_ptr<IMainScreen> m_screen;
};

} // namespace tessaly
