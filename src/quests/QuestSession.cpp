#include "quests/QuestSession.h"

#include "foundation/NotificationCenter.h"
#include "quests/CharacterConversationController.h"
#include "quests/IQuestPopupHost.h"
#include "quests/QuestManager.h"
#include "quests/TutorialConversationController.h"
#include "quests/TutorialManager.h"
#include "quests/TutorialViewController.h"
#include "server/ServerSession.h"
#include "shell/SharedNames.h"

namespace tessaly {

QuestSession::QuestSession(Parts parts)
    : m_views(std::move(parts.views))
    , m_server(std::move(parts.server))
{
    m_objects.popupHost = std::move(parts.popupHost);
    m_objects.quests
        = std::make_shared<QuestManager>(m_server, std::move(parts.display), std::weak_ptr<IQuestListener>());
    m_objects.questHud
        = std::make_shared<QuestUIManager>(m_server, std::move(parts.hudHooks), m_views, m_objects.quests);
    m_objects.quests->setListener(m_objects.questHud);
    m_chain.join(this);
}

QuestSession::~QuestSession()
{
    // In the order the game lets them go: the quests, their icons and dialogue, then the tutorial.
    release(m_objects.quests);
    release(m_objects.questHud);
    release(m_objects.conversation);
    release(m_objects.tutorial);
    release(m_objects.tutorialBubble);
    release(m_objects.tutorialOverlay);
    m_chain.leave();
}

QuestSession& QuestSession::current()
{
    if (QuestSession* session = SessionChain<QuestSession>::current())
        return *session;
    // Never destroyed: its objects would otherwise leave the notification centre after it is gone.
    static QuestSession* bare = new QuestSession;
    return *bare;
}

ServerSession& QuestSession::server() const
{
    return ServerSession::of(m_server);
}

const std::shared_ptr<QuestManager>& QuestSession::questManager()
{
    if (!m_objects.quests)
        m_objects.quests = std::make_shared<QuestManager>();
    return m_objects.quests;
}

const std::shared_ptr<QuestUIManager>& QuestSession::questUIManager()
{
    if (!m_objects.questHud)
        m_objects.questHud
            = std::make_shared<QuestUIManager>(m_server, QuestUIManager::Hooks {}, m_views, questManager());
    return m_objects.questHud;
}

const std::shared_ptr<TutorialManager>& QuestSession::tutorialManager()
{
    auto& tutorial = m_objects.tutorial;
    if (!tutorial) {
        tutorial = std::make_shared<TutorialManager>(m_server, m_views);
        std::weak_ptr<TutorialManager> weak = tutorial;
        NotificationCenter::defaultCenter().addObserver(names::kTutorialStepNotification, nullptr,
            std::weak_ptr<const void>(tutorial), [weak](const Notification& notification) {
                if (auto self = weak.lock())
                    self->TutorialStepNotificationObserver(notification);
            });
    }
    return tutorial;
}

void QuestSession::release(std::shared_ptr<QuestManager>& quests)
{
    quests.reset();
}

void QuestSession::release(std::shared_ptr<QuestUIManager>& hud)
{
    auto leaving = std::move(hud);
    if (leaving)
        leaving->removeQuestIcons();
}

void QuestSession::release(std::shared_ptr<TutorialManager>& tutorial)
{
    auto leaving = std::move(tutorial);
    if (leaving)
        NotificationCenter::defaultCenter().removeObserver(leaving.get());
}

void QuestSession::release(std::shared_ptr<TutorialConversationController>& bubble)
{
    auto leaving = std::move(bubble);
    if (leaving && leaving->isViewLoaded())
        leaving->view()->removeFromSuperview();
}

void QuestSession::release(std::shared_ptr<TutorialViewController>& overlay)
{
    auto leaving = std::move(overlay);
    if (leaving)
        leaving->removeFromSuperview();
}

void QuestSession::release(std::shared_ptr<CharacterConversationController>& conversation)
{
    conversation.reset();
}

} // namespace tessaly
