#include "script/steps/StepTable.h"

#include "script/steps/AdSteps.h"
#include "script/steps/DailyBonusSteps.h"
#include "script/steps/DevToolSteps.h"
#include "script/steps/DrawerSteps.h"
#include "script/steps/GardenBarsSteps.h"
#include "script/steps/GardenSteps.h"
#include "script/steps/GiftSteps.h"
#include "script/steps/HogPlaySteps.h"
#include "script/steps/HogSceneSteps.h"
#include "script/steps/LeaderboardSteps.h"
#include "script/steps/LedgerSteps.h"
#include "script/steps/LiveTileSteps.h"
#include "script/steps/MaterialSteps.h"
#include "script/steps/MicroblogSteps.h"
#include "script/steps/NewsPaperSteps.h"
#include "script/steps/OfferSteps.h"
#include "script/steps/QuestHudSteps.h"
#include "script/steps/QuestPopupSteps.h"
#include "script/steps/QuestSteps.h"
#include "script/steps/ShellSteps.h"
#include "script/steps/SocialSteps.h"
#include "script/steps/StoreSteps.h"
#include "script/steps/TutorialPopupSteps.h"
#include "script/steps/TutorialSteps.h"
#include "script/steps/UpgradeSteps.h"
#include "script/steps/VisitSteps.h"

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
    // The bars' figures beside the server's record of the player.
    { "ledger", &LedgerSteps::attach },
};

} // namespace

std::span<const StepTableEntry> gameStepTable()
{
    return kSteps;
}

} // namespace tessaly
