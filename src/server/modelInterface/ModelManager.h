#pragma once

#include "foundation/Registry.h"
#include "server/modelInterface/IModel.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The model registry: the one instance of each model class, created on its first request by
// class name and kept as long as the registry. Only registered model classes can be created.
// Main thread only (the shared registry's creation takes a lock).
class ModelManager {
public:
    // The registry of the innermost server session that holds one, made on first ask.
    static std::shared_ptr<ModelManager> getModelManagerInstance();

    template <class T> void registerModel(std::string className) { m_classes.template add<T>(std::move(className)); }
    bool isRegistered(std::string_view className) const { return m_classes.contains(className); }

    // The one instance of that class; none (traced as an error) for a name no model class has.
    std::shared_ptr<IModel> getModel(std::string_view className);
    template <class T> std::shared_ptr<T> getModelAs(std::string_view className)
    {
        return std::dynamic_pointer_cast<T>(getModel(className));
    }

    std::size_t modelCount() const { return m_Models.size(); }

private:
    Registry<IModel> m_classes;
    // In creation order, each under the name it was asked for.
    std::vector<std::pair<std::string, std::shared_ptr<IModel>>> m_Models;
};

// Registers the models of the server gateway and game model subsystem (GameModel, UserModel,
// HOGModel); the shared registry is created with them.
void registerServerModels(ModelManager& manager);

} // namespace tessaly
