// The newspaper's records: the reply of "newspaper.getNewsPaperData" (in the JSON form of AMF
// values, as the local server's fixtures hold it) taken in by the newspaper manager: the daily
// bonus days and the featured items.
#include "JsonReply.h"
#include "foundation/StandaloneSessions.h"
#include "store/NewsPaperManager.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessaly;
    auto reply = fuzz::jsonReply(data, size);
    if (!reply)
        return 0;
    // No game runs here: the manager reaches the models of standalone sessions, fresh for each input.
    StandaloneSessions standalone;
    auto manager = std::make_shared<NewsPaperManager>(std::weak_ptr<ServerSession>(), std::weak_ptr<ViewManager>());
    manager->executionCompletedWithActionId(NewsPaperManager::kLoadActionId, *reply);
    for (const auto& [key, items] : manager->featuredItemsDict())
        (void)items.size();
    return 0;
}
