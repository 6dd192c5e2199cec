#include "shell/ShellSession.h"

#include "shell/IMainViewController.h"
#include "shell/IQuestArrows.h"
#include "shell/ViewManager.h"

namespace tessaly {

ShellSession::ShellSession(Parts parts)
    : m_parts(std::move(parts))
{
    join();
}

ShellSession::~ShellSession()
{
    leave();
}

std::shared_ptr<ViewManager> ShellSession::viewManager()
{
    return madeOnFirstAsk(
        holding([](const ShellSession& s) { return s.m_parts.viewManager != nullptr; })->m_parts.viewManager,
        [] { return std::make_shared<ViewManager>(); });
}

std::shared_ptr<IMainViewController> ShellSession::mainViewController()
{
    return holding([](const ShellSession& s) {
        return s.m_parts.mainViewController != nullptr;
    })->m_parts.mainViewController;
}

std::shared_ptr<IMainViewController> ShellSession::programMainViewController()
{
    return bare().m_parts.mainViewController;
}

void ShellSession::keepProgramMainViewController(std::shared_ptr<IMainViewController> controller)
{
    bare().m_parts.mainViewController = std::move(controller);
}

std::shared_ptr<IQuestArrows> ShellSession::questArrows()
{
    const auto& arrows
        = holding([](const ShellSession& s) { return s.m_parts.questArrows.has_value(); })->m_parts.questArrows;
    return arrows ? arrows->lock() : nullptr;
}

const ISceneSelectPage::OfferPageMaker* ShellSession::offerPageMaker()
{
    const auto& maker
        = holding([](const ShellSession& s) { return bool(s.m_parts.offerPageMaker); })->m_parts.offerPageMaker;
    return maker ? &maker : nullptr;
}

} // namespace tessaly
