/*
 * Puts canned messages on screen as alerts and ends the process when one that carries a cause is
 * dismissed. An alert and its optional cause stay in m_shown from before it is shown until the
 * dismissal callback finds them by address. Popups asked for by class name are only logged and
 * listed.
 */
#include "app/ShellPopupPresenter.h"

#include "foundation/ConsoleLog.h"
#include "foundation/RunLoop.h"

namespace tessaly {

void ShellPopupPresenter::showFatal(FatalCause cause, const std::string& title, const std::string& message)
{
    ConsoleLog::warning(title + ": " + message);
    auto alert = AlertView::create(title, message, weak_from_this(), kOkButton);
    alert->setAccessibilityIdentifier(kAccessibilityId);
    // Stored before show(), so the entry already exists whenever the dismissal is reported.
    m_shown.push_back({ alert, cause });
    alert->show();
    if (m_autoDismissFatal) {
        // The task holds the alert weakly: if it has gone by the next turn, nothing happens.
        std::weak_ptr<AlertView> weakAlert = alert;
        RunLoop::main().performOnMain([weakAlert] {
            if (auto shown = weakAlert.lock())
                shown->dismissWithClickedButtonIndex(0, false);
        });
    }
}

void ShellPopupPresenter::showServiceCallErrorPopUpWithErrorMessage(const std::string& message)
{
    showFatal(FatalCause::ConnectionError, kConnectionTitle, message.empty() ? kConnectionMessage : message);
}

void ShellPopupPresenter::showLoadingFailedPopUp()
{
    showFatal(FatalCause::LoadingFailed, kLoadingFailedTitle, kLoadingFailedMessage);
}

void ShellPopupPresenter::showServiceCallFailurePopUp(
    const std::optional<std::string>& message, const std::optional<std::string>& title)
{
    // Only absent texts take the defaults; a present but empty one is shown empty.
    showFatal(
        FatalCause::ServiceFailure, title.value_or(kServiceFailureTitle), message.value_or(kServiceFailureMessage));
}

void ShellPopupPresenter::showForcedUpdatePopUp()
{
    auto alert = AlertView::create(kForcedUpdateTitle, kForcedUpdateMessage, weak_from_this(), kOkButton);
    alert->setAccessibilityIdentifier(kAccessibilityId);
    // Without a cause, dismissal just drops the entry and the process runs on.
    m_shown.push_back({ alert, std::nullopt });
    alert->show();
}

void ShellPopupPresenter::showPopup(const std::string& className, PopupParent, const Value&)
{
    // The panels opened by class name are later work; the request is kept for the state print.
    ConsoleLog::info("popup " + className + " asked for");
    m_opened.push_back(className);
}

void ShellPopupPresenter::alertViewDidDismissWithButtonIndex(AlertView& alert, int)
{
    for (auto it = m_shown.begin(); it != m_shown.end(); ++it) {
        if (it->alert.get() != &alert)
            continue;
        // Copied first, because erase() invalidates the iterator.
        const auto cause = it->cause;
        m_shown.erase(it);
        if (cause)
            ProcessExit::end(*cause);
        return;
    }
}

} // namespace tessaly
