#pragma once

#include "audio/SoundNames.h"
#include "foundation/Value.h"
#include "isoEngine/IModeManager.h"
#include "isoEngine/World.h"
#include "server/WireKinds.h"
#include "shell/SharedNames.h"
#include "shell/gestures/GardenGestures.h"
#include "ui/Geometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tessaly {

class BuildingController;
class DecorationVO;
class EditModePopUp;
class IEditGamePlay;
class IGardenEditHost;
class ModeSelect;
class MuseumDecorationVO;
class PlacementPopover;
class SellPopUp;
class World;
struct Notification;

// The state machine behind every change the player makes to the own garden's layout: the mode
// (normal, edit, create, inventory placement), the selected building, the translucent preview
// that the player drags and flips (green where it may stand, red where not), and the popovers
// over buildings. It owns no view of its own beyond the two shared popovers; it listens to the
// gestures', popovers' and drawer's notifications.
class ModeManager : public IModeManager {
public:
    // Notifications observed.
    static constexpr const char* kEditModeInitiated = "editModeInitiated";
    static constexpr const char* kPlaceFlip = "placeFlip";
    static constexpr const char* kEditFlip = "editFlip";
    static constexpr const char* kPlaceCancel = "placeCancel";
    static constexpr const char* kPlaceOK = "placeOK";
    static constexpr const char* kEditSell = "editSell";
    static constexpr const char* kEditInventory = "editInventory";
    static constexpr const char* kShowSellPopUp = "showSellPopUp";
    static constexpr const char* kShowWonderPopup = "showWonderPopup";
    static constexpr const char* kMuseumInstantFinishWonder = "museumInstantFinishWonder";
    static constexpr const char* kUpdateUpgradedBuilding = "updateUpgradedBuilding";
    static constexpr const char* kUpdateTimeCrystalConstruction = "updateTimeCrystalConstruction";
    // User-information keys; a notification's object travels as a typed record under "object".
    static constexpr const char* kObjectKey = "object";
    static constexpr const char* kDecorationClass = "DecorationVO";
    static constexpr const char* kCurStageKey = "cur_stage";
    // Sounds.
    static constexpr const char* kSoundTabFlip2 = "TabFlip2";
    // Decoration kinds and names that change behaviour.
    static constexpr int kKindWonder = wireNumber(DecorationKind::Wonder);
    static constexpr int kKindExpansion = wireNumber(DecorationKind::Expansion);
    static constexpr int kKindPath = wireNumber(DecorationKind::Path);
    static constexpr std::int32_t kWorldTypeBuilding = 1;
    static constexpr std::int32_t kWorldTypePath = 2;
    static constexpr const char* kTimeMachine = "time_machine";
    static constexpr int kSceneSelectOverlayTag = 1249811;
    static constexpr double kSceneSelectDelay = 0.1;
    static constexpr int kPanOffSelection = -4;
    static constexpr int kOutsideGarden = 100;
    // `activeServiceCall`.
    static constexpr int kServiceCallNone = 1;
    static constexpr int kServiceCallToInventory = 2;
    static constexpr int kServiceCallMove = 4;
    static constexpr int kServiceCallFromInventory = 8;
    static constexpr int kServiceCallWonderFromInventory = 16;

    explicit ModeManager(IGardenEditHost& host);
    ~ModeManager() override;
    ModeManager(const ModeManager&) = delete;
    ModeManager& operator=(const ModeManager&) = delete;

    // The machine of the game session's garden edit (GardenSession); null while none stands.
    static std::shared_ptr<ModeManager> sharedInstance();

    // Registers the observers, once.
    void initializeListeners();

    // ---- State read by others
    std::int32_t currentMode() const override { return m_currentMode; }
    std::int32_t visiblePopup() const override { return m_visiblePopup; }
    void setCurrentMode(std::int32_t mode);
    int activeServiceCall() const { return m_activeServiceCall; }
    void setActiveServiceCall(int call) { m_activeServiceCall = call; }
    BuildingController* fakeBuilding() const { return m_fakeBuilding.get(); }
    BuildingController* realBuilding() const { return m_realBuilding; }
    // The upgrade tooltip points at the building it upgrades; a building the world does not list is refused.
    void setRealBuilding(BuildingController* building);
    int selectedBuildingIndex() const { return m_selectedBuildingIndex; }
    void setSelectedBuildingIndex(int index) { m_selectedBuildingIndex = index; }
    void setVisiblePopup(std::int32_t popup) { m_visiblePopup = popup; }
    bool isPopupAllowed() const { return m_isPopupAllowed; }
    void setIsPopupAllowed(bool allowed) { m_isPopupAllowed = allowed; }
    bool isConstructionPopupVisible() const { return m_isConstructionPopupVisible; }
    void setIsConstructionPopupVisible(bool visible) { m_isConstructionPopupVisible = visible; }
    bool isStatusPopupVisible() const { return m_isStatusPopupVisible; }
    void setIsStatusPopupVisible(bool visible) { m_isStatusPopupVisible = visible; }
    // The preview's tint as last set (red, green, blue, alpha).
    std::array<float, 4> fakeBuildingColor() const;

    // The two shared popovers (made on first use) and the open bar and sell popup, if any.
    PlacementPopover& placementPopover();
    EditModePopUp& editModePopUp();
    ModeSelect* modeSelect() const { return m_modeSelect.get(); }
    SellPopUp* sellPopUp() const;
    IGardenEditHost& host() const { return m_host; }

    // ---- Operations offered to others
    void showAllUpgradeTooltips(bool show);
    void showHideSingleTooltipForBuildingController(BuildingController* building, bool show);
    void hideEditPlacementTooltips();
    void hideFakeBuilding();
    void resetForNeighborVisiting();
    void createFakeBuildingWithStaticData(
        std::shared_ptr<DecorationVO> definition, std::shared_ptr<MuseumDecorationVO> record);
    BuildingController* createRealBuilding(
        std::shared_ptr<DecorationVO> definition, std::shared_ptr<MuseumDecorationVO> record);
    void adjustPlacementPopover();
    void handleTintOnFakeBuildingSetPlacementPopupButtons();
    void adjustStatusPopupForWonderinPositionX(float x, float y);
    // The world dropped a building: a selection on it is let go with its popovers.
    void buildingRemoved(const BuildingController* building) override;

    // ---- Handlers (public so the script player and tests can drive them as the centre does)
    void createModeInitiate(const Notification& notification);
    void inventoryModeInitiate(const Notification& notification);
    void editModeInitiate(const Notification& notification);
    void onResetMode(const Notification& notification);
    void singleTapHandler(const Notification& notification);
    void tapOnViewHandler(const Notification& notification);
    void panStartedHandler(const Notification& notification);
    void panOnHandler(const Notification& notification);
    void panEndHandler(const Notification& notification);
    void handlePopupsForPinch(const Notification& notification);
    void placeFlipHandler(const Notification& notification);
    void editFlipHandler(const Notification& notification);
    void placeCancelHandler(const Notification& notification);
    void showSellPopUp(const Notification& notification);
    void adjustPopUpAfterAssetLoading(const Notification& notification);
    void updateUpgradedBuilding();
    void updateTCBuildingConstruction();
    // The confirmation side: shop and layout calls and their results, filled in by the placement
    // confirmation work. Registered here so that the buttons already reach them.
    virtual void placeOKHandler(const Notification& notification);
    virtual void sellBuilding(const Notification& notification);
    virtual void moveToInventory(const Notification& notification);
    virtual void showWonderCompletePopup(const Notification& notification);
    virtual void museumInstantFinish(const Notification& notification);

    // Helpers for the building and its parts.
    static std::shared_ptr<DecorationVO> definitionOf(const BuildingController* building);
    static std::shared_ptr<MuseumDecorationVO> recordOf(const BuildingController* building);
    static IEditGamePlay* gamePlayOf(const BuildingController* building);
    static int kindOf(const DecorationVO* definition);
    // A definition as a mode start carries it (user information "object").
    static Value objectValue(std::shared_ptr<DecorationVO> definition);

    // The mode selector bar leaves the garden layer (the garden builder rebuilds the garden).
    void removeModeSelector();

protected:
    World* world() const;
    BuildingController* buildingAt(int index, const char* cause) const;
    // A new record at the cell under the garden layer's centre (the grid's centre when no tile is there).
    std::shared_ptr<MuseumDecorationVO> recordAtScreenCentre() const;
    std::shared_ptr<MuseumDecorationVO> copyRecordOf(const BuildingController* building) const;
    void addModeSelector();
    void closeSellPopUp();
    void showPlacementPopoverOverPreview();
    void showEditPopoverOverSelection();
    void showStatusOfSelection();
    void showConstructionOfSelection();
    // Every building's game-play controller, wonders left out.
    void forEachBuildingGamePlay(const std::function<void(BuildingController&, IEditGamePlay&)>& visit);
    void hideTapToFinishAndTooltips();
    void showTapToFinishAndTooltips();
    void refreshViews();
    void postTutorialStep(int step, int mode);
    // Drops a selection whose building left the world.
    void checkSelection();
    void tint(bool placeable);

    IGardenEditHost& m_host;
    std::int32_t m_currentMode = kModeNormal;
    int m_activeServiceCall = kServiceCallNone;
    std::unique_ptr<BuildingController> m_fakeBuilding;
    BuildingController* m_realBuilding = nullptr;
    int m_selectedBuildingIndex = -1;
    std::int32_t m_visiblePopup = kPopupNone;
    bool m_isPopupAllowed = true;
    bool m_isConstructionPopupVisible = false;
    bool m_isStatusPopupVisible = false;
    bool m_listening = false;
    std::shared_ptr<PlacementPopover> m_placementPopover;
    std::shared_ptr<EditModePopUp> m_editModePopUp;
    std::shared_ptr<ModeSelect> m_modeSelect;
    std::shared_ptr<SellPopUp> m_sellPopUp;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace tessaly
