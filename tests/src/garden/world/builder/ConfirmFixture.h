#pragma once

// The edit-mode machine with its confirm half over the garden fixture: a recording edit host
// (from the edit-mode tests), a recording placement host, and the real popover layouts.

#include "EditModeFixture.h"
#include "GardenFixture.h"
#include "garden/world/ConfirmingModeManager.h"
#include "garden/world/IPlacementHost.h"
#include "ui/ResourcePaths.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tessaly::test {

using editmode::FakeEditPlay;
using editmode::RecordingHost;

class RecordingPlacementHost final : public IPlacementHost {
public:
    void addAwardEffect(float x, float z, double delay, int effect, int icon, const std::string& text) override
    {
        log.push_back("award " + std::to_string(int(x)) + " " + std::to_string(int(z)) + " "
            + std::to_string(int(delay)) + " " + std::to_string(effect) + " " + std::to_string(icon) + " " + text);
    }
    void showPopup(const std::string& className, const Value& data) override
    {
        log.push_back("popup " + className);
        popupData = data;
    }
    std::string uiText(const std::string& key, const std::string& className) const override
    {
        return className + "." + key;
    }
    void updateReputationGain() override { log.push_back("reputationGain"); }
    void newSceneUnlockCheck(int reputation, int pending, bool complete) override
    {
        log.push_back("unlockCheck " + std::to_string(reputation) + " " + std::to_string(pending) + " "
            + std::to_string(complete));
    }
    bool secondAnubisHandled() const override { return secondAnubis; }
    bool isDeveloperBuild() const override { return developer; }
    void showWonderCompletePopUp(const std::string& title, const std::string& image) override
    {
        log.push_back("wonderComplete " + title + " " + image);
    }
    void closeWonderCompletePopUp() override { log.push_back("closeWonderComplete"); }
    void showPostPreview(const WonderPost& post, const std::string& linkTitle) override
    {
        log.push_back("preview " + linkTitle);
        lastPost = post;
    }
    std::string languageFolder() const override { return folder; }
    std::string decideWhichUrl(const std::string& key) const override { return "http://cdn/" + key; }
    bool microblogPost(const std::string& text, const std::string& imageUrl) override
    {
        log.push_back("microblog " + text + " " + imageUrl);
        return microblogReady;
    }
    bool isSocialLoggedIn() const override { return socialLoggedIn; }
    void uploadGardenPicture() override { log.push_back("uploadGarden"); }
    void postToFirstBoard(const WonderPost& post) override
    {
        log.push_back("board " + post.linkBody);
        lastPost = post;
    }
    void logViralMessage() override { log.push_back("viral"); }
    void showSocialLogin() override { log.push_back("socialLogin"); }

    bool has(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

    std::vector<std::string> log;
    Value popupData;
    WonderPost lastPost;
    bool secondAnubis = false, developer = false, microblogReady = true, socialLoggedIn = true;
    std::string folder = "zh_cn/";
};

class ConfirmFixture : public GardenFixture {
protected:
    ConfirmFixture()
    {
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_TEST_RESOURCES_DIR);
        world->updateGrid(10, 10);
        editHost = std::make_unique<RecordingHost>(*world, center);
        machine = std::make_shared<ConfirmingModeManager>(*editHost, placement);
        machine->initializeListeners();
        world->setModeManager(machine.get());
        m_previousMachine = ModeManager::install(machine);
        for (const char* name :
            { ConfirmingModeManager::kActivateIsoLayer, ConfirmingModeManager::kInactivateIsoLayer })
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
        ModeManager::install(m_previousMachine);
        machine.reset();
        editHost.reset();
        ResourcePaths::setFolders(m_folders);
    }

    void post(const char* name, Value info = Value::dictionary()) { center.post(name, nullptr, std::move(info)); }

    // Starts create mode with a preview of the definition at (x, z).
    void startCreate(const std::shared_ptr<DecorationVO>& definition, int x, int z)
    {
        post(ModeManager::kCreateModeInitiated,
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
    std::shared_ptr<ModeManager> m_previousMachine;
    std::vector<ObserverToken> m_tokens;
};

} // namespace tessaly::test
