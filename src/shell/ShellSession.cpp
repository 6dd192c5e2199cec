/*
 * Finds the shell's objects through the chain of open sessions: an accessor takes the innermost
 * session that holds the wanted object, and a standalone session is accepted even when it holds
 * none. A session joins the chain once its parts are in place and leaves it in its destructor,
 * while those parts still exist. With no session to answer, the accessors return null.
 */
#include "shell/ShellSession.h"

#include "foundation/StandaloneSessions.h"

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

namespace {

// A standalone session for a program that runs no game (a tool, a test of one class).
[[maybe_unused]] const bool offered
    = StandaloneSessions::offer(StandaloneSessions::kShell, openStandalone<ShellSession>);

} // namespace

std::shared_ptr<ViewManager> ShellSession::viewManager()
{
    ShellSession* holder
        = holding([](const ShellSession& s) { return s.m_parts.viewManager != nullptr || s.m_standalone; });
    if (!holder)
        return nullptr;
    return madeOnFirstAsk(holder->m_parts.viewManager, [] { return std::make_shared<ViewManager>(); });
}

std::shared_ptr<IMainViewController> ShellSession::mainViewController()
{
    ShellSession* holder
        = holding([](const ShellSession& s) { return s.m_parts.mainViewController != nullptr || s.m_standalone; });
    return holder ? holder->m_parts.mainViewController : nullptr;
}

std::shared_ptr<IMainViewController> ShellSession::programMainViewController()
{
    // A game has no standalone session: nothing to report.
    ShellSession* program = SessionChain<ShellSession>::find([](const ShellSession& s) { return s.m_standalone; });
    return program ? program->m_parts.mainViewController : nullptr;
}

void ShellSession::keepProgramMainViewController(std::shared_ptr<IMainViewController> controller)
{
    // With no standalone session in the chain the controller is not kept.
    if (ShellSession* program = SessionChain<ShellSession>::find([](const ShellSession& s) { return s.m_standalone; }))
        program->m_parts.mainViewController = std::move(controller);
}

std::shared_ptr<IQuestArrows> ShellSession::questArrows()
{
    // has_value() is asked, not whether the arrows are alive: a session holding an empty or
    // expired pointer still ends the search, so an outer session's arrows stay hidden.
    ShellSession* holder
        = holding([](const ShellSession& s) { return s.m_parts.questArrows.has_value() || s.m_standalone; });
    if (!holder || !holder->m_parts.questArrows)
        return nullptr;
    return holder->m_parts.questArrows->lock();
}

const ISceneSelectPage::OfferPageMaker* ShellSession::offerPageMaker()
{
    ShellSession* holder
        = holding([](const ShellSession& s) { return bool(s.m_parts.offerPageMaker) || s.m_standalone; });
    if (!holder || !holder->m_parts.offerPageMaker)
        return nullptr;
    // Points into the session's own parts, so it must not be kept beyond that session.
    return &holder->m_parts.offerPageMaker;
}

} // namespace tessaly
