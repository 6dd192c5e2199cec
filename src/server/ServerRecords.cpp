/*
 * Fills the registry that turns reply records into objects, and keeps the one instance the program
 * shares.
 */
#include "server/ServerRecords.h"

#include "amf/RecordRegistry.h"
#include "server/ErrorVO.h"
#include "server/GameRegistration.h"
#include "server/modelInterface/ModelRegistration.h"

namespace tessaly {

void registerServerRecords(RecordRegistry& registry)
{
    registry.add<ErrorVO>("ErrorVO");
    registerModelRecords(registry);
    registerGameRecords(registry);
}

std::shared_ptr<RecordRegistry> sharedRecordRegistry()
{
    // The initializer runs once, on the first call, so the gateway's records are registered before
    // any caller gets the registry.
    static std::shared_ptr<RecordRegistry> registry = [] {
        auto made = std::make_shared<RecordRegistry>();
        registerServerRecords(*made);
        return made;
    }();
    return registry;
}

} // namespace tessaly
