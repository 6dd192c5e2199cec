#pragma once

#include "isoEngine/IViewManager.h"
#include "server/WireKinds.h"

namespace tessaly::names {

// Names that game folders which may not include each other post, observe or open. Each lives here
// once, on the floor every one of them stands on; the popups and actions named here take their own
// kClassName from it.

// Notifications, and the keys of their user information.
inline constexpr const char* kTutorialStepNotification = "TutorialStepNotification";
inline constexpr const char* kTutorialStepKey = "TutorialStep";
inline constexpr const char* kStepModeKey = "StepMode";
inline constexpr const char* kResetModes = "resetModes";
inline constexpr const char* kLaunchNewspaper = "LAUNCH_NEWSPAPER";
inline constexpr const char* kUpdateFeatureItems = "UPDATE_FEATUREITEMS";
inline constexpr const char* kInventoryModeInitiated = "inventoryModeInitiated";
inline constexpr const char* kCreateModeInitiated = "createModeInitiated";
inline constexpr const char* kDrawBottomDrawer = "drawBottomDrawer";

// Keys and values more than one game folder reads or writes.
inline constexpr const char* kWentBackgroundTimeKey = "TSLM_went_background_time";
inline constexpr const char* kViralMessage = "viral_message";
inline constexpr const char* kEventTypeKey = "event_type";
// The neighbours picked in the neighbour picker, as a gift's and a material request's parameter.
inline constexpr const char* kNeighborIdsKey = "neighborIdsArray";
// The decoration the first-run tutorial has the player buy, place and finish.
inline constexpr const char* kTutorialBuilding = "egyptian_standing_anubis";
// The purchase source of a premium scene bought from the newspaper or its locked-scene popup.
inline constexpr const char* kPremiumSceneSource = "newspaper_scene_premium";

// Popups and views opened by class name from another folder than their own.
inline constexpr const char* kNotEnoughEnergyPopUp = "NotEnoughEnergyPopUp";
inline constexpr const char* kNeedMoreCrystalPopup = "NeedMoreCrystalPopup";
inline constexpr const char* kMonetizationView = "MonetizationView";
inline constexpr const char* kSceneSelectPanel = "SceneSelectPanel";
inline constexpr const char* kAddMoreNeighborPopUp = "AddMoreNeighborPopUp";
inline constexpr const char* kShareAppPopUp = "ShareAppPopUp";
inline constexpr const char* kMoreGamesViewController = "MoreGamesViewController";
inline constexpr const char* kGiftSentPopup = "GiftSentPopup";
inline constexpr const char* kCompleteAllConstructionPopup = "CompleteAllConstructionPopup";
inline constexpr const char* kTimeCrystalLockedScenePopup = "TimeCrystalLockedScenePopup";
inline constexpr const char* kLockPremiumScenePopUp = "LockPremiumScenePopUp";
inline constexpr const char* kNewScenePopUp = "NewScenePopUp";
inline constexpr const char* kHelpView = "HelpView";
inline constexpr const char* kGardenNamePopup = "GardenNamePopup";
inline constexpr const char* kSocialPopUp = IViewManager::kSocialPopUp;
inline constexpr const char* kBlitzGameHelpPopUp = "BlitzGameHelpPopUp";

// Actions run by class name from another folder than their own.
inline constexpr const char* kGetAllFriendsAction = "GetAllFriendsAction";
inline constexpr const char* kRequestsGetAction = "RequestsGetAction";
// Its "type" parameter that asks for the requests of every type.
inline constexpr std::string_view kRequestsOfEveryType = wireText(RequestsFilter::Every);
inline constexpr const char* kUpdateTutorialStageAction = "UpdateTutorialStageAction";
inline constexpr const char* kBuildUserGarden = "BuildUserGarden";
// Its parameters, a visited garden's reply as the social features pass it on: the placed buildings
// and the buildings' definitions by kind.
inline constexpr const char* kBuildUserGardenPiecesKey = "museumdecorations";
inline constexpr const char* kBuildUserGardenDefinitionsKey = "decorations";
inline constexpr const char* kISOLoadDecorationDataAction = "ISOLoadDecorationDataAction";
inline constexpr const char* kSetGardenInfoAction = "SetGardenInfoAction";
inline constexpr const char* kDailyBonusCountAction = "DailyBonusCountAction";

} // namespace tessaly::names
