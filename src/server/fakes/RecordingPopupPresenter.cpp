/*
 * Appends one entry per shown popup, with the fields that do not apply left empty, and lets a
 * caller press a popup's button by its index. Dismissing removes no entry, so indexes stay valid
 * until clear().
 */
#include "server/fakes/RecordingPopupPresenter.h"

#include <algorithm>

namespace tessaly {

void RecordingPopupPresenter::showServiceCallErrorPopUpWithErrorMessage(const std::string& message)
{
    m_popups.push_back({ Kind::ServiceCallError, message, std::nullopt, {}, PopupParent::MainView, {} });
}

void RecordingPopupPresenter::showForcedUpdatePopUp()
{
    m_popups.push_back({ Kind::ForcedUpdate, std::nullopt, std::nullopt, {}, PopupParent::MainView, {} });
}

void RecordingPopupPresenter::showLoadingFailedPopUp()
{
    m_popups.push_back({ Kind::LoadingFailed, std::nullopt, std::nullopt, {}, PopupParent::MainView, {} });
}

void RecordingPopupPresenter::showServiceCallFailurePopUp(
    const std::optional<std::string>& message, const std::optional<std::string>& title)
{
    m_popups.push_back({ Kind::ServiceCallFailure, message, title, {}, PopupParent::MainView, {} });
}

void RecordingPopupPresenter::showPopup(const std::string& className, PopupParent parent, const Value& data)
{
    m_popups.push_back({ Kind::ByClassName, std::nullopt, std::nullopt, className, parent, data });
}

std::size_t RecordingPopupPresenter::count(Kind kind) const
{
    return static_cast<std::size_t>(
        std::count_if(m_popups.begin(), m_popups.end(), [kind](const Popup& popup) { return popup.kind == kind; }));
}

std::optional<FatalCause> RecordingPopupPresenter::fatalCause(Kind kind)
{
    // There is no default case, so a compiler with switch warnings on can point out a new Kind
    // that has not been sorted into fatal or not.
    switch (kind) {
    case Kind::ServiceCallError: return FatalCause::ConnectionError;
    case Kind::LoadingFailed: return FatalCause::LoadingFailed;
    case Kind::ServiceCallFailure: return FatalCause::ServiceFailure;
    case Kind::ForcedUpdate:
    case Kind::ByClassName: return std::nullopt;
    }
    return std::nullopt;
}

void RecordingPopupPresenter::dismiss(std::size_t index)
{
    // An index past the end is ignored. For a forced update or a popup shown by class name there
    // is no cause, so the process goes on.
    if (index >= m_popups.size())
        return;
    if (auto cause = fatalCause(m_popups[index].kind))
        ProcessExit::end(*cause);
}

} // namespace tessaly
