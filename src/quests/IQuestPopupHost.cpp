/*
 * Looks up the popup host through the quest session on each call, keeping no copy.
 */
#include "quests/IQuestPopupHost.h"

#include "quests/QuestSession.h"

namespace tessaly {

std::shared_ptr<IQuestPopupHost> IQuestPopupHost::installed()
{
    return QuestSession::answer([](QuestSession& quests) { return quests.objects().popupHost; });
}

} // namespace tessaly
