#pragma once

#include "server/Backend/IPopupPresenter.h"
#include "server/Backend/ProcessExit.h"
#include "ui/AlertView.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

// The gateway's popups until the view manager and the generic popup land: each canned message is
// an alert through the view toolkit. Dismissing a fatal one ends the process with its cause's
// non-zero status. With no one to answer (a headless run without a script), fatal alerts are
// dismissed on the next turn of the run loop, so the process still ends with that status.
class ShellPopupPresenter : public IPopupPresenter,
                            public AlertViewDelegate,
                            public std::enable_shared_from_this<ShellPopupPresenter> {
public:
    static constexpr const char* kConnectionTitle = "网络错误";
    static constexpr const char* kConnectionMessage = "无法连接到服务器，请稍后再试。";
    static constexpr const char* kLoadingFailedTitle = "加载失败";
    static constexpr const char* kLoadingFailedMessage = "游戏数据加载失败，请重新启动游戏。";
    static constexpr const char* kServiceFailureTitle = "提示";
    static constexpr const char* kServiceFailureMessage = "服务器出现错误，请重新启动游戏。";
    static constexpr const char* kForcedUpdateTitle = "新版本";
    static constexpr const char* kForcedUpdateMessage = "有新的版本可以下载，请更新游戏。";
    static constexpr const char* kOkButton = "确定";
    static constexpr const char* kAccessibilityId = "shellPopup";

    explicit ShellPopupPresenter(bool autoDismissFatal = false)
        : m_autoDismissFatal(autoDismissFatal)
    {
    }

    void showServiceCallErrorPopUpWithErrorMessage(const std::string& message) override;
    void showForcedUpdatePopUp() override;
    void showLoadingFailedPopUp() override;
    void showServiceCallFailurePopUp(
        const std::optional<std::string>& message, const std::optional<std::string>& title) override;
    void showPopup(const std::string& className, PopupParent parent, const Value& data) override;

    void alertViewDidDismissWithButtonIndex(AlertView& alert, int buttonIndex) override;

    // Popups opened by class name (their panels are later work), oldest first.
    const std::vector<std::string>& openedPopups() const { return m_opened; }

private:
    void showFatal(FatalCause cause, const std::string& title, const std::string& message);

    struct Shown {
        std::shared_ptr<AlertView> alert;
        std::optional<FatalCause> cause;
    };
    bool m_autoDismissFatal;
    std::vector<Shown> m_shown;
    std::vector<std::string> m_opened;
};

} // namespace tessaly
