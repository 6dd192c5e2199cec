#include "hog/play/ISceneSelectServices.h"

#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IStoryQuests.h"

namespace tessaly {

namespace {

std::shared_ptr<ISceneSelectServices>& current()
{
    static std::shared_ptr<ISceneSelectServices> services = std::make_shared<ISceneSelectServices>();
    return services;
}

} // namespace

bool ISceneSelectServices::isAnyStoryQuestByMID(std::int32_t missionId)
{
    const auto& quests = GameServices::current().quests;
    return quests && quests->isAnyStoryQuestByMID(missionId);
}

std::shared_ptr<ISceneSelectServices> ISceneSelectServices::installed()
{
    return current();
}

std::shared_ptr<ISceneSelectServices> ISceneSelectServices::install(std::shared_ptr<ISceneSelectServices> services)
{
    auto previous = std::move(current());
    current() = services ? std::move(services) : std::make_shared<ISceneSelectServices>();
    return previous;
}

} // namespace tessaly
