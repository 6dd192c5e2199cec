#pragma once

// The edit-mode machine with its confirm half over the garden fixture: a recording edit host
// (from the edit-mode tests), a recording placement host, and the real popover layouts.

#include "EditModeFixture.h"
#include "GardenFixture.h"
#include "RecordingPlacementHost.h"
#include "garden/world/ConfirmingModeManager.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"
#include "ui/ResourcePaths.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tessaly::test {

using editmode::FakeEditPlay;
using editmode::RecordingHost;

class ConfirmFixture : public GardenFixture {
protected:
    ConfirmFixture()
    {
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_TEST_RESOURCES_DIR);
        world->updateGrid(10, 10);
        editHost = std::make_unique<RecordingHost>(*world, center);
        machine = std::make_shared<ConfirmingModeManager>(*editHost, placement, builder);
        machine->initializeListeners();
        world->setModeManager(machine.get());
        m_machineSession = std::make_unique<GardenSession>(GardenSession::Builder { .modes = machine });
        for (const char* name : { ViewManager::kActivateIsoLayer, ViewManager::kInactivateIsoLayer })
            m_tokens.push_back(
                center.observe(name, nullptr, [this](const Notification& n) { layerPosts.push_back(n.name); }));
    }

    ~ConfirmFixture() override
    {
        // A held call keeps its delegate, the machine, which must go before its host: answering
        // lets the gateway drop that hold.
        const auto held = m_net->heldCalls();
        for (const auto& call : held)
            answerError(call, 500, "notify");
        m_tokens.clear();
        world->setModeManager(nullptr);
        m_machineSession.reset();
        machine.reset();
        editHost.reset();
        ResourcePaths::setFolders(m_folders);
    }

    void post(const char* name, Value info = Value::dictionary()) { center.post(name, nullptr, std::move(info)); }

    // Starts create mode with a preview of the definition at (x, z).
    void startCreate(const std::shared_ptr<DecorationVO>& definition, int x, int z)
    {
        post(names::kCreateModeInitiated,
            Value::dictionary({ { ModeManager::kObjectKey, ModeManager::objectValue(definition) } }));
        ASSERT_NE(machine->fakeBuilding(), nullptr);
        world->moveFakeBuilding(machine->fakeBuilding(), float(x), float(z));
    }

    // Selects a placed building for editing as a tap does.
    void select(BuildingController* building)
    {
        machine->setCurrentMode(IModeManager::kModeEdit);
        machine->setRealBuilding(building);
        const auto& list = world->buildingControllers();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == building)
                machine->setSelectedBuildingIndex(int(i));
    }

    std::unique_ptr<RecordingHost> editHost;
    RecordingPlacementHost placement;
    std::shared_ptr<ConfirmingModeManager> machine;
    std::vector<std::string> layerPosts;

private:
    std::vector<std::filesystem::path> m_folders;
    // The edit's machine the garden answers with.
    std::unique_ptr<GardenSession> m_machineSession;
    std::vector<ObserverToken> m_tokens;
};

} // namespace tessaly::test
