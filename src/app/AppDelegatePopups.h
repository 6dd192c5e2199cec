#pragma once

#include "app/IAppPopups.h"
#include "ui/AlertView.h"

#include <functional>
#include <memory>

namespace tessaly {

class IPopupPresenter;

// The delegate's popups in the running game until the view manager exists: the forced-restart
// popup is an alert whose only answer ends the process with the forced restart's status; a popup
// by class name goes to the gateway's popup presenter; the view mode comes from whoever knows it
// (the garden until a scene can be shown).
class AppDelegatePopups : public IAppPopups,
                          public AlertViewDelegate,
                          public std::enable_shared_from_this<AppDelegatePopups> {
public:
    static constexpr const char* kForceRestartTitle = "Please restart";
    static constexpr const char* kForceRestartMessage
        = "Tessaly has been running for a long time. Please start it again to keep your garden up to date.";
    static constexpr const char* kForceRestartButton = "OK";

    explicit AppDelegatePopups(std::shared_ptr<IPopupPresenter> presenter, std::function<int()> viewMode = {});

    int viewMode() const override;
    void showPopup(const std::string& className, const Value& data) override;
    void showForceRestartPopup() override;

    void alertViewDidDismissWithButtonIndex(AlertView& alert, int buttonIndex) override;

private:
    std::shared_ptr<IPopupPresenter> m_presenter;
    std::function<int()> m_viewMode;
};

} // namespace tessaly
