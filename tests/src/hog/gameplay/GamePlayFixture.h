#pragma once

#include "FixtureScenes.h"
#include "ScenePlayFixture.h"
#include "hog/play/GamePlayInterface.h"
#include "hog/play/SceneProgressVO.h"
#include "hog/play/StandardHOGGamePlay.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/MovieClipData.h"
#include "server/vo/MissionVO.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tessaly::test {

// A scene play of "fx_scene" with the game's own modes: the mission scores 1000 over 6 items,
// and the record lists the items named by the test (siid "s<n>" in record order).
class GamePlayFixture : public ScenePlayFixture {
protected:
    explicit GamePlayFixture(bool pad = true)
        : ScenePlayFixture(pad)
    {
        mission = std::make_shared<MissionVO>();
        mission->mid = "9001";
        mission->name = "mission_fx";
        mission->reward_base_score = "1000";
        mission->hidden_items_limit = "6";
        game()->currentMission = mission;
        auto c = collaborators();
        c.makePlayMode = [this](int mode, std::weak_ptr<ViewManager> views) {
            auto made = GamePlayInterface::createForMode(mode, std::move(views));
            played.push_back(made);
            return made;
        };
        manager()->setCollaborators(c);
    }

    // Starts a play of that mode with these items and brings in the art, texts and start. A name
    // "item=object" gives the item that object name instead of its own.
    void play(const std::vector<std::string>& names, int mode = 1)
    {
        manager()->startHOGScene(sceneRequest());
        game()->currentMission = mission; // not in the mission model
        auto record = std::make_shared<SceneItemsVO>();
        record->sceneId = 901;
        record->gameMode = mode;
        int n = 0;
        for (const auto& entry : names) {
            const auto split = entry.find('=');
            const std::string name = entry.substr(0, split);
            auto item = std::make_shared<ItemVO>();
            item->name = name;
            item->siid = "s" + std::to_string(n++);
            item->objectName
                = split == std::string::npos ? ItemVO::getObjectNameFromItemVOName(name) : entry.substr(split + 1);
            record->items.push_back(item);
        }
        sceneModel()->loadScene(*record);
        sceneModel()->setSceneItemsVO(record);
        held("HOGLoadSceneDataAction")->success(Value());
        for (const char* part : { "art", "texts", "ack" })
            deliver(part, mode);
    }

    std::shared_ptr<GamePlayInterface> mode() const { return played.empty() ? nullptr : played.back(); }
    std::shared_ptr<StandardHOGGamePlay> standard() const
    {
        return std::dynamic_pointer_cast<StandardHOGGamePlay>(mode());
    }

    // The touchable clip whose object name is `object` (exact case first, then ignoring case).
    static std::shared_ptr<MovieClip> clip(const std::string& object)
    {
        const auto& clips = UIHOGScene::sharedInstance()->solidMovieClipArray();
        for (const auto& c : clips)
            if (c && c->getObjectName() == object)
                return c;
        auto lower = [](std::string s) {
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
            return s;
        };
        for (const auto& c : clips)
            if (c && lower(c->getObjectName()) == lower(object))
                return c;
        return nullptr;
    }
    void tap(const std::string& object, int x = 100, int y = 200)
    {
        auto found = clip(object);
        ASSERT_NE(found, nullptr) << object;
        mode()->objectFoundInstance("name", found, x, y);
    }

    std::vector<std::string> awardTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : m_views->awardEffectQueue().entries())
            texts.push_back(entry->message);
        return texts;
    }
    std::vector<std::string> slotTitles() const
    {
        std::vector<std::string> titles;
        for (const auto& button : HogBottomHudController::getInstance()->slots())
            titles.push_back(button ? button->titleForState(ControlStateNormal) : std::string("-"));
        return titles;
    }

    std::shared_ptr<MissionVO> mission;
    std::vector<std::shared_ptr<GamePlayInterface>> played;
};

} // namespace tessaly::test
