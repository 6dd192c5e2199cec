#include "app/GameSession.h"

#include "shell/IQuestArrows.h"

namespace tessaly {

GameSession::GameSession(Parts parts)
    : m_server(std::move(parts.server))
    , m_shell(std::move(parts.shell))
    , m_scenes(std::move(parts.scenes))
    , m_quests(std::move(parts.quests))
    , m_store(std::move(parts.store))
    , m_social(std::move(parts.social))
    , m_garden(std::move(parts.garden))
{
    // The other subsystems' popups point with the quest icons' arrows (held weakly: they go with
    // the session).
    m_shell->parts().questArrows = std::weak_ptr<IQuestArrows>(m_quests.questUIManager());
}

GameSession::~GameSession() = default;

} // namespace tessaly
