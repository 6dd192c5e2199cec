/*
 * Asks the server for the player's stories and turns the reply into the mission model's content.
 * The chapters are stored first, because the model's later filling steps walk that list, and the
 * prefetch comes last. A reply that cannot be used is passed from the success path into the
 * failure path, so both kinds of failure end the same way.
 */
#include "server/missions/HOGLoadStoriesDataAction.h"

#include "foundation/ConsoleLog.h"
#include "server/Backend/IPopupPresenter.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerServices.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IGameScreens.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/vo/CrystalStoryVO.h"
#include "server/vo/FeaturedStoryVO.h"
#include "server/vo/StoriesVO.h"

#include <fmt/format.h>

namespace tessaly {

void HOGLoadStoriesDataAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "self={}", fmt::ptr(this));
    // Stays null when there is no user model or the player has no id; the call is sent all the
    // same.
    Value userId;
    if (auto player = UserModel::shared(); player && player->userId())
        userId = *player->userId();
    sendServiceCall(kCommand, Value::dictionary({ { "user_id", userId } }));
}

void HOGLoadStoriesDataAction::serviceCallSuccess(const Value& reply)
{
    TRACE_SCOPE(kTraceInfo, "self={}", fmt::ptr(this));
    auto stories = recordFrom<StoriesVO>(reply["dataVO"]);
    auto model = HOGModel::shared();
    if (stories && model) {
        model->appendStories(stories->storyRecords());
        // A list the reply did not carry stays none.
        using Featured = std::vector<std::shared_ptr<FeaturedStoryVO>>;
        using Crystal = std::vector<std::shared_ptr<CrystalStoryVO>>;
        model->setM_featuredStories(stories->m_featuredStoriesArray.isNullish()
                ? std::nullopt
                : std::optional<Featured>(stories->featuredRecords()));
        model->setM_timeCrystals(stories->m_crystalStoriesArray.isNullish()
                ? std::nullopt
                : std::optional<Crystal>(stories->crystalRecords()));
        model->configureStories();
        model->loadBlitzData();
        // Runs after loadBlitzData has taken the blitz stories out of the list, so no blitz
        // mission is picked as the next one, and before prefetchScenes, which adds that mission's
        // scene.
        if (auto game = ModelManager::getModelManagerInstance()->getModelAs<GameModel>(GameModel::kClassName))
            game->setUserMissions();
        if (const auto& screens = GameServices::current().screens)
            screens->updateReputation();
        model->prefetchScenes();
    } else {
        // Without its record the scene selection would stand empty with no word: the load failed.
        TRACE(kTraceErr, "no stories record in the reply");
        // An errorVO already in the reply is kept. A keyed reply without one gets the message
        // added, and a reply that is not keyed is replaced by a new dictionary.
        Value failure = reply.isKeyed() ? reply : Value::dictionary();
        if (!failure["errorVO"].isKeyed())
            failure.set("errorVO", Value::dictionary({ { "message", Value(kNoRecordMessage) } }));
        serviceCallFailure(failure);
        // A failed load must not go on to report success as well.
        return;
    }
    success(Value());
}

bool HOGLoadStoriesDataAction::serviceCallFailure(const Value& reply)
{
    TRACE_SCOPE(kTraceErr, "self={}", fmt::ptr(this));
    ConsoleLog::error("callback working ... failure " + reply["errorVO"].describe());
    // fail() may free this action; only program-wide services are used after it.
    if (!fail(reply)) {
        if (const auto& popups = ServerServices::current().popups)
            popups->showLoadingFailedPopUp();
        else
            ConsoleLog::error("the stories failed to load and no popup can say so");
    }
    return true;
}

} // namespace tessaly
