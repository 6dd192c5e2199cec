#include "app/GameSession.h"

#include "shell/IQuestArrows.h"
#include "shell/ViewManager.h"

namespace tessaly {

namespace {

// A floor's parts drawing on the shell's view manager.
template <class P> P drawingOn(const std::shared_ptr<ViewManager>& views, P parts)
{
    parts.views = views;
    return parts;
}

SceneSession::Parts drawingOn(const std::shared_ptr<ViewManager>& views, SceneSession::Parts parts)
{
    parts.collaborators.views = views;
    return parts;
}

// A floor's parts drawing on the shell's view manager and reaching the game's server session.
template <class P> P joinedTo(ServerSession& server, const std::shared_ptr<ViewManager>& views, P parts)
{
    parts.server = server.handle();
    return drawingOn(views, std::move(parts));
}

// The panels the shell's view manager makes reach the game through its server session, from the
// first one on.
std::unique_ptr<ShellSession> reachingServer(std::unique_ptr<ShellSession> shell, ServerSession& server)
{
    if (shell->parts().viewManager)
        shell->parts().viewManager->setServer(server.handle());
    return shell;
}

} // namespace

GameSession::GameSession(Parts parts)
    : m_server(std::move(parts.server))
    , m_shell(reachingServer(std::move(parts.shell), *m_server))
    , m_scenes(joinedTo(*m_server, m_shell->parts().viewManager, std::move(parts.scenes)))
    , m_quests(joinedTo(*m_server, m_shell->parts().viewManager, std::move(parts.quests)))
    , m_store(joinedTo(*m_server, m_shell->parts().viewManager, std::move(parts.store)))
    , m_social(joinedTo(*m_server, m_shell->parts().viewManager, std::move(parts.social)))
    , m_garden(joinedTo(*m_server, m_shell->parts().viewManager, std::move(parts.garden)))
{
    // The other subsystems' popups point with the quest icons' arrows (held weakly: they go with
    // the session).
    m_shell->parts().questArrows = std::weak_ptr<IQuestArrows>(m_quests.questUIManager());
}

GameSession::~GameSession() = default;

} // namespace tessaly
