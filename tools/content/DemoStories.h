#pragma once

#include "LocalText.h"

#include <span>
#include <string_view>

namespace tessaly::content {

// Chapter dispositions as the mission model sorts them.
enum StoryDisposition : int {
    kMainStory = 1,
    kBlitzStory = 3,
    kFeaturedStory = 4,
    kTimeCrystalStory = 6,
};

// A hidden-object scene: its archive and texts are filed under its name.
struct DemoScene {
    int sid;
    std::string_view name;
    LocalText title;
};

struct DemoMission {
    int mid;
    std::string_view name;
    int sceneSid;
    int reputation; // needed to play
    int energyCost;
    int unlockCost; // gold
    int crystalCost;
    LocalText title;
};

struct DemoStory {
    int stid;
    std::string_view name;
    int disposition;
    LocalText title;
    LocalText description;
    std::span<const DemoMission> missions;
};

std::span<const DemoStory> demoStories();
std::span<const DemoScene> demoScenes();
const DemoScene* findDemoScene(int sid);

} // namespace tessaly::content
