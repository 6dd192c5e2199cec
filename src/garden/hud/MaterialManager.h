#pragma once

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "garden/hud/IMaterialStartup.h"
#include "garden/hud/UpgradeBuildingPopUp.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/boot/StartupDone.h"
#include "shell/SharedNames.h"

#include <map>
#include <memory>
#include <string>

namespace tessaly {

class DecorationVO;
class MuseumDecorationVO;
class ServerSession;
class ViewManager;

// The upgrade materials: loads the requirement tables at start-up, opens the upgrade popup once
// the material inventory is fresh, and sends material requests to neighbours. One per process.
class MaterialManager : public IMaterialStartup,
                        public ActionManagerDelegate,
                        public std::enable_shared_from_this<MaterialManager> {
public:
    static constexpr int kGetMaterialsActionId = 10801;
    static constexpr int kGetInventoryActionId = 10802;
    static constexpr int kSendMaterialRequestActionId = 12305;

    static constexpr const char* kMaterialGiftSent = "notificationMaterialGiftSent";
    static constexpr const char* kGiftTextsClass = "MaterialGiftPopup";
    static constexpr const char* kMuseumDecorationKey = "museumDecorationVO";
    static constexpr const char* kDecorationKey = "decorationVO";

    static std::shared_ptr<MaterialManager> sharedInstance();

    // Opens its popups on the view manager and reaches the game's models and actions through the
    // server session (the innermost open one without it).
    explicit MaterialManager(std::weak_ptr<ViewManager> views = {}, std::weak_ptr<ServerSession> server = {});
    ~MaterialManager() override;
    MaterialManager(const MaterialManager&) = delete;
    MaterialManager& operator=(const MaterialManager&) = delete;

    // The start-up load of requirements and definitions. It always ends its phase: a failure
    // leaves the tables empty and is asked again at the next return to the foreground.
    void getAllMaterials(StartupDone done) override;
    // NO, doing nothing, for a building at its last stage; otherwise refreshes the inventory and
    // then opens the upgrade popup.
    bool showUpgradeBuildingPopUp(
        std::shared_ptr<MuseumDecorationVO> building, std::shared_ptr<DecorationVO> decoration);
    // Asks the neighbours (user ids as text) for the materials (dids as text).
    void sendMaterialGifts(const Value& materialDids, const Value& userIds);

    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    const std::shared_ptr<MuseumDecorationVO>& currentMuseumDecoration() const { return m_currentMuseumDecoration; }
    const std::shared_ptr<DecorationVO>& currentDecoration() const { return m_currentDecoration; }
    bool isNeighborlistForMaterialRequested() const { return m_isNeighborlistForMaterialRequested; }
    const std::map<std::string, std::string>& alreadyRequestedNeighborDic() const { return m_alreadyRequested; }
    // A start-up load failed and is waiting for the next return to the foreground.
    bool materialsMissing() const { return m_materialsMissing; }

private:
    void loadMaterials();
    void endStartupLoad();
    void materialsLoaded(const Value& reply);
    void materialRequestAnswered(const Value& reply);
    ServerSession& server() const;

    std::shared_ptr<MuseumDecorationVO> m_currentMuseumDecoration;
    std::shared_ptr<DecorationVO> m_currentDecoration;
    bool m_isNeighborlistForMaterialRequested = false;
    std::map<std::string, std::string> m_alreadyRequested;
    bool m_materialsMissing = false;
    bool m_startupLoad = false;
    StartupDone m_startupDone;
    ObserverToken m_foreground;
    std::weak_ptr<ViewManager> m_views;
    std::weak_ptr<ServerSession> m_server;
};

} // namespace tessaly
