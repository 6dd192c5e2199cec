#include "app/script/steps/StepTable.h"

#include "app/script/steps/AdSteps.h"
#include "app/script/steps/DailyBonusSteps.h"
#include "app/script/steps/DevToolSteps.h"
#include "app/script/steps/DrawerSteps.h"
#include "app/script/steps/GardenBarsSteps.h"
#include "app/script/steps/GardenSteps.h"
#include "app/script/steps/GiftSteps.h"
#include "app/script/steps/HogPlaySteps.h"
#include "app/script/steps/HogSceneSteps.h"
#include "app/script/steps/LeaderboardSteps.h"
#include "app/script/steps/LiveTileSteps.h"
#include "app/script/steps/MaterialSteps.h"
#include "app/script/steps/MicroblogSteps.h"
#include "app/script/steps/NewsPaperSteps.h"
#include "app/script/steps/OfferSteps.h"
#include "app/script/steps/QuestHudSteps.h"
#include "app/script/steps/QuestPopupSteps.h"
#include "app/script/steps/QuestSteps.h"
#include "app/script/steps/ShellSteps.h"
#include "app/script/steps/SocialSteps.h"
#include "app/script/steps/StoreSteps.h"
#include "app/script/steps/TutorialPopupSteps.h"
#include "app/script/steps/TutorialSteps.h"
#include "app/script/steps/UpgradeSteps.h"
#include "app/script/steps/VisitSteps.h"

namespace tessaly {

namespace {

constexpr StepTableEntry kSteps[] = {
    { "shell", &ShellSteps::attach },
    { "devtools", &DevToolSteps::attach },
    { "hogScene", &HogSceneSteps::attach },
    { "hogPlay", &HogPlaySteps::attach },
    { "garden", &GardenSteps::attach },
    { "social", &SocialSteps::attach },
    { "visit", &VisitSteps::attach },
    { "quests", &QuestSteps::attach },
    { "hud", &GardenBarsSteps::attach },
    { "upgrade", &UpgradeSteps::attach },
    { "materials", &MaterialSteps::attach },
    { "gifts", &GiftSteps::attach },
    // After the coordinator's steps, whose short "drawer" state it extends.
    { "drawer", &DrawerSteps::attach },
    { "store", &StoreSteps::attach },
    { "offers", &OfferSteps::attach },
    { "ads", &AdSteps::attach },
    // The live invite tile.
    { "livetile", &LiveTileSteps::attach },
    // The microblog client, its page on the invite screen and the post preview.
    { "microblog", &MicroblogSteps::attach },
    // The newspaper and its strips.
    { "newspaper", &NewsPaperSteps::attach },
    // The newspaper's daily bonus and featured strip.
    { "dailyBonus", &DailyBonusSteps::attach },
    // The social popup's leaderboards.
    { "leaderboard", &LeaderboardSteps::attach },
    // The quest icons, their banners and arrows, and the quest popups.
    { "questhud", &QuestHudSteps::attach },
    // The character dialogue, the quest reward, the tooltips, the blitz help and the help page.
    { "questpopups", &QuestPopupSteps::attach },
    // The first-run tutorial's step machine and its views.
    { "tutorial", &TutorialSteps::attach },
    // The tutorial's welcome, garden-name and hint-unlock popups and the level-up popup.
    { "tutorialPopups", &TutorialPopupSteps::attach },
};

} // namespace

std::span<const StepTableEntry> gameStepTable()
{
    return kSteps;
}

} // namespace tessaly
