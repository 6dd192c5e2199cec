/*
 * Sends the start-up request for the materials as a named action and holds the process's one
 * loader: getAllMaterials runs the action by name through the job runner, so
 * registerMaterialActions must have registered that name by then.
 */
#include "garden/hud/MaterialStartup.h"

#include "server/Logger/TraceLog.h"
#include "server/actionInterface/ActionManager.h"
#include "server/boot/StartupCommandAction.h"

namespace tessaly {

namespace {

std::shared_ptr<IMaterialStartup>& materialSlot()
{
    static std::shared_ptr<IMaterialStartup> instance;
    return instance;
}

} // namespace

std::shared_ptr<IMaterialStartup> IMaterialStartup::sharedInstance()
{
    auto& slot = materialSlot();
    if (!slot)
        slot = std::make_shared<MaterialStartup>();
    return slot;
}

// Hands back the instance it replaces, which is null if none was made yet. Installing null makes
// the next sharedInstance build a default one.
std::shared_ptr<IMaterialStartup> IMaterialStartup::install(std::shared_ptr<IMaterialStartup> instance)
{
    auto previous = std::move(materialSlot());
    materialSlot() = std::move(instance);
    return previous;
}

void MaterialStartup::getAllMaterials()
{
    m_runner->run(kGetMaterialsActionId, { kGetMaterialsAction, Value(), false, {} });
}

void registerMaterialActions(ActionManager& manager)
{
    manager.registerAction(MaterialStartup::kGetMaterialsAction, [] {
        return std::make_shared<StartupCommandAction>(MaterialStartup::kGetMaterialsActionCommand, Value::array());
    });
}

} // namespace tessaly
