#include "app/GameSession.h"

#include "shell/IQuestArrows.h"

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

} // namespace

GameSession::GameSession(Parts parts)
    : m_server(std::move(parts.server))
    , m_shell(std::move(parts.shell))
    , m_scenes(drawingOn(m_shell->parts().viewManager, std::move(parts.scenes)))
    , m_quests(drawingOn(m_shell->parts().viewManager, std::move(parts.quests)))
    , m_store(drawingOn(m_shell->parts().viewManager, std::move(parts.store)))
    , m_social(drawingOn(m_shell->parts().viewManager, std::move(parts.social)))
    , m_garden(drawingOn(m_shell->parts().viewManager, std::move(parts.garden)))
{
    // The other subsystems' popups point with the quest icons' arrows (held weakly: they go with
    // the session).
    m_shell->parts().questArrows = std::weak_ptr<IQuestArrows>(m_quests.questUIManager());
}

GameSession::~GameSession() = default;

} // namespace tessaly
