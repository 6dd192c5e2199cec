/*
 * Creates models on demand by class name and keeps each one in m_Models, so later requests get the
 * same object. A class must be registered before it is first asked for, which
 * registerServerModels() does for the three server models.
 */
#include "server/modelInterface/ModelManager.h"

#include "foundation/ConsoleLog.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/player/UserModel.h"

namespace tessaly {

void registerServerModels(ModelManager& manager)
{
    manager.registerModel<GameModel>(GameModel::kClassName);
    manager.registerModel<UserModel>(UserModel::kClassName);
    manager.registerModel<HOGModel>(HOGModel::kClassName);
}

std::shared_ptr<ModelManager> ModelManager::getModelManagerInstance()
{
    return ServerSession::modelManager();
}

std::shared_ptr<IModel> ModelManager::getModel(std::string_view className)
{
    for (const auto& [name, model] : m_Models) {
        if (name == className)
            return model;
    }
    std::shared_ptr<IModel> model = m_classes.create(className);
    if (!model) {
        TRACE_LINE(kTraceErr, "no model class named '{}'", className);
        return nullptr;
    }
    // Stored only once creation succeeded, so a failed name leaves no entry and is tried again on
    // the next request.
    m_Models.emplace_back(std::string(className), model);
    ConsoleLog::debug("A new instance is created!");
    return model;
}

} // namespace tessaly
