/*
 * Adds the "ad" and "promo" steps to a script player, along with two state providers that report
 * on adverts and on the more-games panel. The steps set the outcome of an ad load or open a
 * promotion; the providers read the live game objects afresh on each call and change nothing.
 * Those objects may not exist yet, so the providers report a missing model, advert or panel as a
 * value instead of failing.
 */
#include "script/steps/AdSteps.h"

#include "app/GameViewController.h"
#include "hog/scene/HOGManager.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "services/AdMediationClient.h"
#include "shell/IMainViewController.h"
#include "shell/ViewManager.h"
#include "store/ABTestVO.h"
#include "store/BurstlyInterstitialAd.h"
#include "store/MoreGameTileView.h"
#include "store/MoreGamesViewController.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

// Each lookup passes a null on to the next, so the state can be read before the models exist.
Value adsState()
{
    auto models = ModelManager::getModelManagerInstance();
    auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
    auto ab = game ? std::dynamic_pointer_cast<ABTestVO>(game->abTest) : nullptr;
    // Null when there is no interstitial or when it is of another class; "wrapper" is then false
    // and the fields that depend on it take their defaults.
    auto ad = std::dynamic_pointer_cast<BurstlyInterstitialAd>(HOGManager::sharedInstance()->bm());
    // "abTest" has three outcomes: true, false, or an empty value when there is no test to read. A
    // script can so tell "switched off" from "not known yet".
    Value state = Value::dictionary({ { "abTest", ab ? Value(ab->showFullScreenAd) : Value() },
        { "payer", game && game->isPayer }, { "wrapper", ad != nullptr }, { "precached", ad && ad->isPreCached },
        { "shown", Value::integer(ad ? ad->presentedCount() : 0) },
        { "card", ad && ad->manager() && ad->manager()->card() != nullptr } });
    // The "zone" key is left out altogether without an advert, whereas an advert with no zone set
    // has the key with an empty text.
    if (ad)
        state.set("zone", Value(ad->zoneId.value_or("")));
    return state;
}

// The more-games panel while it is open: each tile's game as shown and whether its picture arrived.
Value moreGamesState()
{
    auto panel = std::dynamic_pointer_cast<MoreGamesViewController>(
        ViewManager::sharedInstance()->getPopupIfOpen(MoreGamesViewController::kClassName));
    // A closed panel gives an empty value, while an open one without tiles gives a dictionary with
    // an empty list.
    if (!panel)
        return Value();
    Value tiles = Value::array();
    for (const auto& tile : panel->adDataArray) {
        if (!tile)
            continue;
        // The label's text is preferred because it is what the player sees; the title from the
        // tile's data stands in when there is no label. "picture" turns true once the thumbnail
        // holds an image.
        tiles.append(Value::dictionary({ { "game", tile->nameText ? tile->nameText->text() : tile->data.game_title },
            { "picture", tile->thumbnail && tile->thumbnail->image() != nullptr } }));
    }
    return Value::dictionary({ { "tiles", tiles } });
}

// The outcome word is tested with the same function that runAd uses to convert it, which is why
// runAd can dereference the result without a test.
Status checkAd(const ScriptCommand& c)
{
    if (c.args.size() == 2 && c.args[0] == "next" && AdMediationClient::outcomeFromWord(c.args[1]))
        return {};
    return Status::failure("ad next loaded|failed|throttled");
}

Status runAd(ScriptContext&, const ScriptCommand& c)
{
    // Sets the outcome through a static call and starts no load, so the step belongs before the
    // one that causes the load.
    AdMediationClient::setNextLoadOutcome(*AdMediationClient::outcomeFromWord(c.args[1]));
    return {};
}

Status checkPromo(const ScriptCommand& c)
{
    if (c.args.size() == 1 && (c.args[0] == "more-games" || c.args[0] == "sponsor"))
        return {};
    return Status::failure("promo more-games|sponsor");
}

Status runPromo(ScriptContext& context, const ScriptCommand& c)
{
    if (c.args[0] == "sponsor") {
        // Fails both when there is no main controller and when it isn't a GameViewController, the
        // type that can load the sponsor popup.
        auto main = std::dynamic_pointer_cast<GameViewController>(IMainViewController::shared());
        if (!main)
            return Status::failure("no main view controller");
        // Nothing is checked after this call, so the step's success doesn't show that a popup
        // appeared, unlike the more-games branch.
        main->loadSponsorPopup();
    } else {
        // As the top bar's more-games button opens it.
        auto views = ViewManager::sharedInstance();
        if (!views->showPopup(MoreGamesViewController::kClassName, views->popupLayer().get()))
            return Status::failure("the more-games panel did not open");
    }
    // Shared by both branches, so the loop gets a turn after the popup is requested and before the
    // next step.
    context.pump();
    return {};
}

} // namespace

// The steps are registered in the player's registry and the providers in its context. The
// providers are passed as functions, so no game object is touched here.
void AdSteps::attach(ScriptPlayer& player)
{
    player.registry().add("ad", { "ad next loaded|failed|throttled", checkAd, runAd });
    player.registry().add("promo", { "promo more-games|sponsor", checkPromo, runPromo });
    player.context().setStateProvider(kStateName, adsState);
    player.context().setStateProvider("moreGames", moreGamesState);
}

} // namespace tessaly
