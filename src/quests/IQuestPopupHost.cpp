#include "quests/IQuestPopupHost.h"

namespace tessaly {

namespace {

std::shared_ptr<IQuestPopupHost>& questPopupHostSlot()
{
    static std::shared_ptr<IQuestPopupHost> host;
    return host;
}

} // namespace

std::shared_ptr<IQuestPopupHost> IQuestPopupHost::installed()
{
    return questPopupHostSlot();
}

std::shared_ptr<IQuestPopupHost> IQuestPopupHost::install(std::shared_ptr<IQuestPopupHost> host)
{
    std::swap(questPopupHostSlot(), host);
    return host;
}

} // namespace tessaly
