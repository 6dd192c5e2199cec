#include "quests/IQuestPopupHost.h"

#include "quests/QuestSession.h"

namespace tessaly {

std::shared_ptr<IQuestPopupHost> IQuestPopupHost::installed()
{
    return QuestSession::current().objects().popupHost;
}

} // namespace tessaly
