#pragma once

#include "garden/hud/IMaterialStartup.h"
#include "server/boot/StartupJobRunner.h"

#include <memory>
#include <vector>

namespace tessaly {

class ActionManager;

// The least the start-up needs of this subsystem until its own classes land: each load is the
// action that sends the named command, and its completion posts "initial_item_loaded".
class MaterialStartup : public IMaterialStartup {
public:
    static constexpr const char* kGetMaterialsAction = "GetMaterialsAction";
    static constexpr int kGetMaterialsActionId = 10801;
    static constexpr const char* kGetMaterialsActionCommand = "museum.get_materials";

    void getAllMaterials() override;

    const std::shared_ptr<StartupJobRunner>& runner() const { return m_runner; }

private:
    std::shared_ptr<StartupJobRunner> m_runner = std::make_shared<StartupJobRunner>();
};

// The actions above, each under its class name.
void registerMaterialActions(ActionManager& manager);

} // namespace tessaly
