#include "shell/ShellSession.h"

#include "shell/IMainViewController.h"
#include "shell/IQuestArrows.h"
#include "shell/ViewManager.h"

namespace tessaly {

namespace {

// What answers with no session open. Never destroyed: a view manager let go at exit would leave
// the notification centre after it is gone.
ShellSession::Parts& programParts()
{
    static auto* parts = new ShellSession::Parts;
    return *parts;
}

} // namespace

ShellSession::ShellSession(Parts parts)
    : m_parts(std::move(parts))
{
    m_chain.join(this);
}

ShellSession::~ShellSession()
{
    m_chain.leave();
}

std::shared_ptr<ViewManager> ShellSession::viewManager()
{
    if (auto* session
        = SessionChain<ShellSession>::find([](const ShellSession& s) { return s.m_parts.viewManager != nullptr; }))
        return session->m_parts.viewManager;
    auto& manager = programParts().viewManager;
    if (!manager)
        manager = std::make_shared<ViewManager>();
    return manager;
}

std::shared_ptr<IMainViewController> ShellSession::mainViewController()
{
    auto* session = SessionChain<ShellSession>::find(
        [](const ShellSession& s) { return s.m_parts.mainViewController != nullptr; });
    return session ? session->m_parts.mainViewController : programMainViewController();
}

std::shared_ptr<IMainViewController> ShellSession::programMainViewController()
{
    return programParts().mainViewController;
}

void ShellSession::keepProgramMainViewController(std::shared_ptr<IMainViewController> controller)
{
    programParts().mainViewController = std::move(controller);
}

std::shared_ptr<IQuestArrows> ShellSession::questArrows()
{
    auto* session
        = SessionChain<ShellSession>::find([](const ShellSession& s) { return s.m_parts.questArrows.has_value(); });
    return session ? session->m_parts.questArrows->lock() : nullptr;
}

const ISceneSelectPage::OfferPageMaker* ShellSession::offerPageMaker()
{
    auto* session
        = SessionChain<ShellSession>::find([](const ShellSession& s) { return bool(s.m_parts.offerPageMaker); });
    return session ? &session->m_parts.offerPageMaker : nullptr;
}

} // namespace tessaly
