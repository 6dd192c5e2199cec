#pragma once

#include "LocalText.h"
#include "server/WireKinds.h"

#include <span>
#include <string_view>

namespace tessaly::content {

// Building kinds as the game's drawer files them: the definitions' codes on the wire.
inline constexpr int kArtifact = wireNumber(DecorationKind::Artifact);
inline constexpr int kWonder = wireNumber(DecorationKind::Wonder);
inline constexpr int kExpansion = wireNumber(DecorationKind::Expansion);
inline constexpr int kPath = wireNumber(DecorationKind::Path);
inline constexpr int kBuilding = wireNumber(DecorationKind::Building);
inline constexpr int kDecoration = wireNumber(DecorationKind::Decoration);
inline constexpr int kMaterial = wireNumber(DecorationKind::Material);
inline constexpr int kTimeCrystal = wireNumber(DecorationKind::TimeCrystal);

// One building definition of the demo: the numbers the server's definition carries, the name
// under which its texts are filed and its title and description in both languages.
struct DemoBuilding {
    int did;
    std::string_view name; // text key and art folder
    int kind;
    int width;
    int length;
    int silver; // price in silver, 0 when sold for gold
    int gold;
    int xp;
    int reputation;
    int unlockLevel;
    int buildSeconds;
    int neighbours; // wonders and expansions
    LocalText title;
    LocalText description;
};

// The garden's way to the scenes: placed in every demo garden, never offered in the shop.
inline constexpr int kTimeMachineDid = 1701;
inline constexpr std::string_view kTimeMachineName = "time_machine";

// The garden a new player starts with: an expansion of 8 x 8 that the shop never sells.
inline constexpr int kStartingGardenDid = 1500;
// The pagoda, upgraded in four stages; the demo player keeps one stored at its last stage.
inline constexpr int kStoredPagodaDid = 1202;
inline constexpr const char* kStoredPagodaStage = "4";

// The time-crystal building ("is_crystal_building"): time crystals finish it, its only upgrade.
inline constexpr int kCrystalBuildingDid = 1212;
inline constexpr std::string_view kCrystalBuildingName = "bld_crystal_pavilion";

std::span<const DemoBuilding> demoBuildings();
const DemoBuilding* findDemoBuilding(int did);

} // namespace tessaly::content
