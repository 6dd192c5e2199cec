/*
 * Sets up hint tests so that nothing in them is left to chance. On top of the base fixture it
 * holds the hint-used call, fills the level table, fixes the random draw and the coin, and steps
 * the clock finely. A test sets the player's level and stocks, starts a play with playWith() or
 * playParadoxWith(), and then works on bar(), record() and scene(). The last three need no
 * arguments, but record() reads the current mode and so needs a running play.
 */
#pragma once

#include "GamePlayFixture.h"
#include "foundation/BuildInfo.h"
#include "hog/play/GogglesHintView.h"
#include "hog/play/HintJamPopup.h"
#include "hog/play/HogSceneUpdateHintUsedAction.h"
#include "hog/play/OneItemHintView.h"
#include "hog/play/ParadoxHOGGameplay.h"
#include "hog/play/ShowOneItemHint.h"
#include "hog/play/SpecialItemsVO.h"
#include "hog/play/UIFlashHintView.h"
#include "hog/play/UIThermoHintView.h"
#include "server/player/UserModel.h"
#include "server/vo/LevelDefinitionVO.h"

namespace tessaly::test {

// A play of "fx_scene" with the player's level and tool stocks set, the hint-used call held and
// the target pick's draw fixed.
class HintFixture : public GamePlayFixture {
protected:
    // One name serves both to register the held action and to pick it out in usedCalls(), so the
    // two can't drift apart.
    static constexpr const char* kUsed = HogSceneUpdateHintUsedAction::kClassName;

    explicit HintFixture(bool pad = true)
        : GamePlayFixture(pad)
    {
        m_actions->registerAction(kUsed, [] { return std::make_shared<HeldAction>(kUsed); });
        for (int level = 1; level <= 20; ++level) {
            auto row = std::make_shared<LevelDefinitionVO>();
            row->level = level;
            // Level 1 needs 0 xp, level 5 needs 400. player() uses the same formula, so the two
            // must change together, and levels above 20 have no row.
            row->required_xp = std::to_string((level - 1) * 100);
            game()->levelDefinitionArray.push_back(row);
        }
    }

    std::shared_ptr<UserModel> user() { return UserModel::shared(); }
    void player(int level, int goggles, int thermometer, int flash)
    {
        user()->setXp((level - 1) * 100);
        user()->setGoggles(goggles);
        user()->setThermometer(thermometer);
        user()->setFlash(flash);
    }
    std::shared_ptr<HogBottomHudController> bar() { return HogBottomHudController::getInstance(); }
    // A standard play of these items with the draw `pick` (index into the valid items).
    void playWith(const std::vector<std::string>& names, int mode = 1, std::uint32_t pick = 0)
    {
        // The draw ignores the bound it is handed, so pick has to be a valid index by itself.
        bar()->setRandomSource([pick](std::uint32_t) { return pick; });
        play(names, mode);
    }
    std::shared_ptr<SpecialItemsVO> record() { return mode()->sceneProgVO->special_items_vo; }
    static std::vector<std::shared_ptr<HeldAction>> usedCalls()
    {
        std::vector<std::shared_ptr<HeldAction>> calls;
        for (const auto& action : HeldAction::started())
            if (action->name == kUsed)
                calls.push_back(action);
        return calls;
    }
    // The clock moved in steps shorter than every hint tick, as a running game moves it.
    void run(double seconds)
    {
        constexpr double kStep = 0.01;
        // Stopping at half a step keeps rounding left over from the subtractions from adding an
        // extra step: 0.13 s is 13 steps. A shorter last piece is advanced as it is, so 0.018 s
        // runs as 0.01 and 0.008.
        for (; seconds > kStep / 2; seconds -= kStep)
            advance(std::min(kStep, seconds));
    }
    // A paradox play of "fx_paradox" with these items; the coin always answers `toss`.
    void playParadoxWith(const std::vector<std::string>& names, int toss)
    {
        auto c = collaborators();
        c.makePlayMode = [this, toss](int mode, std::weak_ptr<ViewManager> views) {
            auto made = GamePlayInterface::createForMode(mode, std::move(views));
            // The coin is fixed while the mode is being made, before it is handed to the manager.
            // Other modes fail the cast and pass through unchanged.
            if (auto paradox = std::dynamic_pointer_cast<ParadoxHOGGameplay>(made))
                paradox->setCoinSource([toss] { return toss; });
            played.push_back(made);
            return made;
        };
        manager()->setCollaborators(c);
        bar()->setRandomSource([](std::uint32_t) { return 0u; });
        manager()->startHOGScene(sceneRequest());
        auto record = std::make_shared<SceneItemsVO>();
        record->gameMode = SceneItemsVO::kModeParadox;
        for (const auto& name : names) {
            auto item = std::make_shared<ItemVO>();
            item->name = name;
            item->objectName = ItemVO::getObjectNameFromItemVOName(name);
            record->items.push_back(item);
        }
        // The scene model is filled by hand because the data load below is answered with an empty
        // value. The held loads are then answered in order, data before art, and the remaining
        // parts are delivered last.
        sceneModel()->loadScene(*record);
        sceneModel()->setSceneItemsVO(record);
        held("HOGLoadSceneDataAction")->success(Value());
        held("HOGLoadSceneAssetAction")->success(fixtureArt(content::FixtureScenes::kParadox));
        for (const char* part : { "texts", "ack" })
            deliver(part, SceneItemsVO::kModeParadox);
    }
    std::shared_ptr<UIHOGScene> scene() { return UIHOGScene::sharedInstance(); }
};

} // namespace tessaly::test
