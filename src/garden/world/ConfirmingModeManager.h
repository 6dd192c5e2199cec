#pragma once

#include "audio/SoundNames.h"
#include "garden/world/CompleteWonderPopUp.h"
#include "garden/world/IMuseumUpgradeDecoration.h"
#include "garden/world/IPlacementHost.h"
#include "garden/world/InstantFinishWonderAction.h"
#include "garden/world/ModeManager.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/vo/GameRulesVO.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"

#include <cstdint>
#include <memory>

namespace tessaly {

class IsoManager;
class ServerSession;
class UserModel;

// The edit-mode state machine with its confirm half: the accept button in each mode, selling
// and storing, the answers of the shop, layout and wonder calls it starts, the completion of a
// wonder and the share buttons of the wonder-complete box.
class ConfirmingModeManager : public ModeManager,
                              public ActionManagerDelegate,
                              public std::enable_shared_from_this<ConfirmingModeManager> {
public:
    // Action ids of this delegate.
    static constexpr int kBuyId = 1001;
    static constexpr int kSellId = 1003;
    static constexpr int kInstantFinishWonderId = 1005;
    static constexpr int kUpgradeWonderId = 2000;
    static constexpr int kLayoutId = 212211;
    // Sounds.
    static constexpr const char* kSoundPlaceObject = "PlaceObject";
    // Popups and texts.
    // Award effect icons.
    static constexpr int kIconSilver = 1;
    static constexpr int kIconGold = 2;
    static constexpr int kIconXp = 4;
    // The wonder-complete box's buttons.
    static constexpr int kButtonLeft = 10001;
    static constexpr int kButtonShare = 10002;
    static constexpr int kButtonCancel = 10003;
    static constexpr int kButtonClose = 10004;
    static constexpr int kButtonPreview = 10005;
    static constexpr const char* kWonderPlaceholder = "%wonder%";

    // The layout calls go through the garden's builder; the edit's sends and the player's model go
    // through the game's server session (the innermost open one without it).
    ConfirmingModeManager(IGardenEditHost& host, IPlacementHost& placement, std::weak_ptr<IsoManager> builder,
        std::weak_ptr<ServerSession> server = {});

    void placeOKHandler(const Notification& notification) override;
    void sellBuilding(const Notification& notification) override;
    void moveToInventory(const Notification& notification) override;
    void showWonderCompletePopup(const Notification& notification) override;
    void museumInstantFinish(const Notification& notification) override;

    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    // The wonder-complete message box.
    void onButtonClick(int buttonId);

    void placeWonderOnGardenWithDecoration(const std::shared_ptr<MuseumDecorationVO>& record);
    // Neighbours this wonder needs beyond the wonder before it in the session's sorted list (0 when
    // unlisted).
    static int getDifferenceWithPreviousWonder(ServerSession& server, const DecorationVO& wonder);
    static int firstStageFriends(const DecorationVO& wonder);
    // Neighbours still missing for the selected wonder, never above its step.
    int missingNeighbours(const DecorationVO& wonder) const;
    WonderPost getPostInfo() const;

private:
    void acceptInCreateMode();
    void acceptInInventoryMode();
    void acceptInEditMode();
    void buyCompleted(const Value& reply);
    void saleCompleted();
    void wonderCompleted(bool stageChanged);
    void layoutAnswered();
    void sendLayout(const std::shared_ptr<MuseumDecorationVO>& record, int serviceCall);
    // An action of the edit, answering this manager.
    template <class T> void run(int actionId, typename T::Args args);
    void postIsoLayer(bool active);
    void priceEffects(const DecorationVO& definition, bool wonderRules);
    void closeSelectionExtras(BuildingController* building);
    void openShortage(bool silver);
    void share();

    IPlacementHost& m_placement;
    std::weak_ptr<IsoManager> m_builder;
    std::weak_ptr<ServerSession> m_server;
    ServerSession& server() const;
    std::string m_wonderTitle; // of the open wonder-complete box
    std::string m_wonderImage;
};

} // namespace tessaly
