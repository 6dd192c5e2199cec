/*
 * Makes and holds the quest and tutorial objects of one game session. The constructor builds the
 * quest manager and the HUD manager and links them; the accessors fill a slot of m_objects that is
 * still empty. The destructor lets the objects go through the release overloads, which add each
 * class's own way off the screen or out of the notification centre.
 */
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
    // Starts with an empty listener, since the HUD manager that listens needs the quest manager
    // for its own construction; setListener closes the circle afterwards.
    m_objects.quests
        = std::make_shared<QuestManager>(m_server, std::move(parts.display), std::weak_ptr<IQuestListener>());
    m_objects.questHud
        = std::make_shared<QuestUIManager>(m_server, std::move(parts.hudHooks), m_views, m_objects.quests);
    m_objects.quests->setListener(m_objects.questHud);
    // Comes last, so whoever reaches the current session finds both managers made and linked.
    join();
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
    leave();
}

ServerSession& QuestSession::server() const
{
    return ServerSession::of(m_server);
}

const std::shared_ptr<QuestManager>& QuestSession::questManager()
{
    // The constructor fills this slot, so the maker serves once the slot has been emptied.
    return madeOnFirstAsk(m_objects.quests, [] { return std::make_shared<QuestManager>(); });
}

const std::shared_ptr<QuestUIManager>& QuestSession::questUIManager()
{
    return madeOnFirstAsk(m_objects.questHud, [this] {
        return std::make_shared<QuestUIManager>(m_server, QuestUIManager::Hooks {}, m_views, questManager());
    });
}

const std::shared_ptr<TutorialManager>& QuestSession::tutorialManager()
{
    return madeOnFirstAsk(m_objects.tutorial, [this] {
        auto tutorial = std::make_shared<TutorialManager>(m_server, m_views);
        std::weak_ptr<TutorialManager> weak = tutorial;
        // The callback holds the tutorial manager weakly, so the subscription does not keep it
        // alive. Its address is the key that release() later removes the observer by.
        NotificationCenter::defaultCenter().addObserver(names::kTutorialStepNotification, nullptr,
            std::weak_ptr<const void>(tutorial), [weak](const Notification& notification) {
                if (auto self = weak.lock())
                    self->TutorialStepNotificationObserver(notification);
            });
        return tutorial;
    });
}

void QuestSession::release(std::shared_ptr<QuestManager>& quests)
{
    letGo(quests);
}

void QuestSession::release(std::shared_ptr<QuestUIManager>& hud)
{
    letGo(hud, [](QuestUIManager& leaving) { leaving.removeQuestIcons(); });
}

void QuestSession::release(std::shared_ptr<TutorialManager>& tutorial)
{
    letGo(tutorial, [](TutorialManager& leaving) { NotificationCenter::defaultCenter().removeObserver(&leaving); });
}

void QuestSession::release(std::shared_ptr<TutorialConversationController>& bubble)
{
    letGo(bubble, [](TutorialConversationController& leaving) {
        // A bubble whose view was never loaded has nothing on the screen to take away.
        if (leaving.isViewLoaded())
            leaving.view()->removeFromSuperview();
    });
}

void QuestSession::release(std::shared_ptr<TutorialViewController>& overlay)
{
    letGo(overlay, [](TutorialViewController& leaving) { leaving.removeFromSuperview(); });
}

void QuestSession::release(std::shared_ptr<CharacterConversationController>& conversation)
{
    letGo(conversation);
}

} // namespace tessaly
