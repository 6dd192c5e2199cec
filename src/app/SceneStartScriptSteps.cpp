/*
 * Gives scripts direct ways to open the scene-unlock popups, the offer to finish all construction
 * and the building drawer, without playing up to them. Apart from the offer, the steps registered
 * by attach() call the shared HOGManager, pump the context and answer success, so success means
 * that the call was made and not that the screen shows it. The "drawer" member of the state tells
 * what became of the drawer. The unlock popups are filled with locked missions from the player's
 * own game, found by lockedMissions().
 */
#include "app/SceneStartScriptSteps.h"

#include "app/CompleteAllConstructionPopup.h"
#include "app/ViewManager.h"
#include "app/script/ScriptContext.h"
#include "app/script/ScriptPlayer.h"
#include "app/script/StepWords.h"
#include "foundation/StringUtils.h"
#include "hog/scene/HOGManager.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/vo/MissionVO.h"
#include "server/vo/StoryVO.h"

namespace tessaly {

namespace {

// The first `count` missions still locked, in the mission model's order.
std::vector<std::shared_ptr<MissionVO>> lockedMissions(std::size_t count)
{
    std::vector<std::shared_ptr<MissionVO>> found;
    auto models = ModelManager::getModelManagerInstance();
    auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
    auto missions = HOGModel::shared();
    // Without both models the answer is an empty list, which the step reports as no locked
    // mission.
    if (!game || !missions)
        return found;
    for (const auto& story : missions->_stories()) {
        // A null story is read as one with no missions.
        for (const auto& mission : story ? story->missionRecords() : std::vector<std::shared_ptr<MissionVO>> {}) {
            // A mission without a positive reputation is passed over even when it is locked. Once
            // count missions are found the loops run on but add nothing: with count 2 and three
            // locked missions, the first two come back.
            if (found.size() < count && mission && mission->reputation > 0
                && !game->isMissionUnlocked(intValueOf(Value(mission->mid.value_or("")))))
                found.push_back(mission);
        }
    }
    return found;
}

// Refuses stray words instead of ignoring them, for the steps that take none.
Status noArguments(const ScriptCommand& c)
{
    return c.args.empty() ? Status() : Status::failure("takes no arguments");
}

} // namespace

void SceneStartScriptSteps::attach(ScriptPlayer& player)
{
    ScriptStepRegistry& registry = player.registry();
    registry.add("scene-unlock-popup",
        { "scene-unlock-popup unlocked|finish",
            [](const ScriptCommand& c) {
                return c.args.size() == 1 && (c.args[0] == "unlocked" || c.args[0] == "finish")
                    ? Status()
                    : Status::failure("names unlocked or finish");
            },
            [](ScriptContext& context, const ScriptCommand& c) {
                const bool finish = c.args[0] == "finish";
                // The finish popup is given one mission and the unlocked popup up to two; a single
                // locked mission is enough for either, and only an empty list fails.
                auto missions = lockedMissions(finish ? 1 : 2);
                if (missions.empty())
                    return Status::failure("no locked mission");
                auto manager = HOGManager::sharedInstance();
                if (finish)
                    manager->showFinishAllConstructionAndUnlockScenes(missions);
                else
                    manager->showUnlockedScenesPopup(missions);
                context.pump();
                return Status();
            } });
    registry.add("finish-all-offer",
        { "finish-all-offer", noArguments, [](ScriptContext& context, const ScriptCommand&) {
             auto views = ViewManager::sharedInstance();
             // The popup layer is handed over as the parent. An empty answer from showPopup()
             // fails the step before the pump.
             if (!views->showPopup(CompleteAllConstructionPopup::kClassName, views->popupLayer().get()))
                 return Status::failure("the offer did not open");
             context.pump();
             return Status();
         } });
    registry.add("finish-all", { "finish-all", noArguments, [](ScriptContext& context, const ScriptCommand&) {
                                    // Sends the request directly; the popup of finish-all-offer
                                    // need not be open.
                                    HOGManager::sharedInstance()->sendFinishAllConstruction();
                                    context.pump();
                                    return Status();
                                } });
    registry.add("drawer-open",
        { "drawer-open TAB",
            [](const ScriptCommand& c) {
                // The word must read as a number because the run function converts it with
                // intValueOf() without a test. Whether there is such a tab is not checked here.
                return c.args.size() == 1 && StepWords::number(c.args[0]) ? Status()
                                                                          : Status::failure("names a tab number");
            },
            [](ScriptContext& context, const ScriptCommand& c) {
                HOGManager::sharedInstance()->launchBuldingPanel(intValueOf(Value(c.args[0])));
                context.pump();
                return Status();
            } });
    registry.add("drawer-close", { "drawer-close", noArguments, [](ScriptContext& context, const ScriptCommand&) {
                                      HOGManager::sharedInstance()->closeBuildMenu();
                                      context.pump();
                                      return Status();
                                  } });
    // The manager is asked inside the closure, so each query reads the drawer as it is at that
    // moment.
    player.context().setStateProvider("drawer", [] {
        auto manager = HOGManager::sharedInstance();
        return Value::dictionary(
            { { "visible", manager->isBuildingDrawerVisible() }, { "tab", manager->currentBuildingDrawerTab() } });
    });
}

} // namespace tessaly
