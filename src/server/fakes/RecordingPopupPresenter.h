#pragma once

#include "server/Backend/IPopupPresenter.h"
#include "server/Backend/ProcessExit.h"

#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// Stands in for the popups until the view manager exists: records each popup's kind and data,
// and dismisses them on request, ending the process (through ProcessExit) for the fatal ones.
class RecordingPopupPresenter : public IPopupPresenter {
public:
    enum class Kind { ServiceCallError, ForcedUpdate, LoadingFailed, ServiceCallFailure, ByClassName };

    struct Popup {
        Kind kind;
        std::optional<std::string> message;
        std::optional<std::string> title;
        std::string className; // ByClassName only
        PopupParent parent = PopupParent::MainView;
        Value data;
    };

    void showServiceCallErrorPopUpWithErrorMessage(const std::string& message) override;
    void closeServiceCallErrorPopUp() override { ++closedServiceCallErrors; }
    void showForcedUpdatePopUp() override;
    void showLoadingFailedPopUp() override;
    void showServiceCallFailurePopUp(
        const std::optional<std::string>& message, const std::optional<std::string>& title) override;
    void showPopup(const std::string& className, PopupParent parent, const Value& data) override;

    const std::vector<Popup>& popups() const { return m_popups; }
    std::size_t count(Kind kind) const;
    void clear() { m_popups.clear(); }

    // Presses the popup's main button: a fatal popup ends the process with its cause's status.
    void dismiss(std::size_t index);
    static std::optional<FatalCause> fatalCause(Kind kind);

    int closedServiceCallErrors = 0;

private:
    std::vector<Popup> m_popups;
};

} // namespace tessaly
