/*
 * Carries the bootstrap reply into the models in two stages. serviceCallSuccess first checks the
 * reply without writing anything: there must be a record, its level table must be accepted, and so
 * must the player's figures if a player record is there. Only then does applyBootstrap fill the
 * models, prepareTextCache bring the cached texts up to date, and success end the action. A
 * refused reply goes to serviceCallFailure instead, so the models and the cache keep what they
 * held.
 */
#include "server/boot/HOGLoadBootstrapDataAction.h"

#include "foundation/Bundle.h"
#include "foundation/ConsoleLog.h"
#include "foundation/StringUtils.h"
#include "server/Backend/IPopupPresenter.h"
#include "server/Logger/TraceLog.h"
#include "server/NetController/NetController.h"
#include "server/ServerServices.h"
#include "server/boot/TextCache.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IGameScreens.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/ReplyFigures.h"
#include "server/player/UserModel.h"
#include "server/vo/BootstrapVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/UserVO.h"

#include <fmt/format.h>

namespace tessaly {

void HOGLoadBootstrapDataAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "self={}", fmt::ptr(this));
    sendServiceCall(kCommand, Value::array());
}

// Each model is looked up on its own: a missing one is traced and the other is still filled.
// Nothing is returned, so serviceCallSuccess goes on to the text cache and reports success in
// either case.
void HOGLoadBootstrapDataAction::applyBootstrap(const BootstrapVO& record)
{
    TRACE_SCOPE(kTraceInfo, "bootstrap");
    auto models = ModelManager::getModelManagerInstance();
    if (auto game = models->getModelAs<GameModel>(GameModel::kClassName)) {
        game->self_app_rating_url = record.self_app_rating_url;
        // Anything but an array becomes an empty array, so readers of share_apps can count on the
        // type.
        game->share_apps = record.share_apps.isArray() ? Value::array(record.share_apps.items()) : Value::array();
        game->levelDefinitionArray = record.levelRecords();
        game->setDecorationDictionary(record.decorationRecords());
        game->unlockedItemsArray = record.unlockedItemRecords();
        game->initializeMasteryLevels(record.masteryLevelInfo);
        game->setTheGameRules(record.gameRulesRecord());
        // The incentive and sponsor updates change the rules object in place, so they must follow
        // setTheGameRules; run before it, they would miss the rules of this record.
        if (game->gameRules) {
            game->gameRules->updateGameRulesWithIncentive(record.incentiveRecords());
            game->gameRules->updateGameRulesWithSponsorValues(record.sponsorArray);
        }
        game->initBurstlyParametersArray(record.burstlyInfo);
        game->m_instantFinishTimePerUnit = doubleValueOf(record.m_instantFinishTimePerUnit);
        game->m_energyCanValue = record.m_energyCanValue;
        game->updateNonplaceableInventory(record.nonplaceableRecords());
        game->updateUpgradeResults(record.upgradeResultRecords());
        const Value& hints = record.hintJamCostObject;
        game->hintJamDictionary = Value::dictionary({
            { "flashHintKey", hints["flash"] },
            { "thermoHintKey", hints["thermometer"] },
            { "gogglesHintKey", hints["goggles"] },
        });
        game->energyCost = record.energyCost;
        game->globalLeaderBoard = record.globalLeaderBoard;
        game->reLeaderBoard = record.reLeaderBoard;
        game->isPayer = record.isPayer;
        game->m_timeCrystalCost = record.m_timeCrystalCost;
    } else {
        TRACE(kTraceErr, "no game model");
    }

    if (auto player = models->getModelAs<UserModel>(UserModel::kClassName)) {
        // A reply without a player record gets this far, because serviceCallSuccess checks the
        // figures only when there is one; setUserVO is then handed the empty result. The
        // reputation display is refreshed after this call, so that it can draw on the new record.
        player->setUserVO(recordFrom<UserVO>(record.userVO));
        if (const auto& screens = GameServices::current().screens)
            screens->updateReputation();
        player->setMuseumDecorationsArray(record.museumDecorationRecords());
        player->setUserInventory(record.userInventoryRecords());
        player->setSavedMission(record.saved_mission);
    } else {
        TRACE(kTraceErr, "no player model");
    }
}

void HOGLoadBootstrapDataAction::prepareTextCache()
{
    auto net = NetController::instance();
    const TextCache cache = TextCache::current();
    if (net && net->readLocal()) {
        // The deletion has to come first: copyToCache leaves existing files alone, so an older
        // text under the same name would otherwise survive.
        cache.delete_cache_xml();
        cache.copyToCache(
            Bundle::mainBundle()->resourcePath(), net->getCDNBaseURL(), ProgramSettings::languageFolder());
        return;
    }
    auto game = ModelManager::getModelManagerInstance()->getModelAs<GameModel>(GameModel::kClassName);
    if (game && game->gameRules)
        cache.check_xml_version(game->gameRules->xmlVersion);
    else
        TRACE_LINE(kTraceWarn, "no game rules: the text version is not checked");
}

void HOGLoadBootstrapDataAction::serviceCallSuccess(const Value& reply)
{
    TRACE_SCOPE(kTraceInfo, "self={}", fmt::ptr(this));
    auto record = recordFrom<BootstrapVO>(reply["dataVO"]);
    if (!record) {
        TRACE(kTraceErr, "the reply carries no bootstrap record");
        serviceCallFailure(reply);
        return;
    }
    // A level table the game cannot show (levels out of order, a level 2147483647) is a
    // malformed record: the player's level and its popups would follow it.
    if (auto why = ReplyFigureRules::refusedLevelTable(record->levelRecords())) {
        TRACE(kTraceErr, "the bootstrap's level table is refused: {}", *why);
        serviceCallFailure(reply);
        return;
    }
    // Nor can the player start on figures the game would not take (energy 1,000,000 would show as
    // the 0 it started from, under the popup for too little energy): the load fails instead.
    if (auto user = recordFrom<UserVO>(record->userVO)) {
        if (auto why = UserModel::refusedFigures(*user)) {
            TRACE(kTraceErr, "the bootstrap's player record is refused: {}", *why);
            serviceCallFailure(reply);
            return;
        }
    }
    // The order matters: outside local-content mode prepareTextCache reads the text version from
    // the rules applyBootstrap has just stored, and success comes last so that whoever it informs
    // finds models and texts ready.
    applyBootstrap(*record);
    prepareTextCache();
    success(Value());
}

bool HOGLoadBootstrapDataAction::serviceCallFailure(const Value& reply)
{
    TRACE_SCOPE(kTraceErr, "self={}", fmt::ptr(this));
    // After a refusal in serviceCallSuccess this is the reply of a call that did get through, so
    // its errorVO need not name the reason; the trace written just before the refusal does.
    ConsoleLog::error("callback working ... failure " + reply["errorVO"].describe());
    // fail() may free this action; only program-wide services are used after it.
    if (!fail(reply)) {
        if (const auto& popups = ServerServices::current().popups)
            popups->showLoadingFailedPopUp();
        else
            ConsoleLog::error("the bootstrap failed to load and no popup can say so");
    }
    return true;
}

} // namespace tessaly
