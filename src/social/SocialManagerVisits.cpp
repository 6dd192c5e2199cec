// The social manager's neighbour visits: the one-frame visit request, the garden switch both
// ways, the visit reward, likes and Blitz in a neighbour's garden.

#include "social/SocialManager.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/UserLikeGardenAction.h"
#include "server/player/ServerAmounts.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "server/vo/SceneVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "social/FriendModel.h"
#include "social/ISocialGameHost.h"
#include "social/InviteTileManager.h"
#include "social/LoadMuseumVO.h"
#include "social/NeighborVO.h"
#include "social/SocialActions.h"
#include "social/SocialSession.h"
#include "social/SocialUser.h"
#include "social/VisitFriendsGardenController.h"
#include "ui/View.h"

#include <algorithm>

namespace tessaly {

namespace {

// The key is a number written as text: "2" picks text 2 of that panel.
std::string visitText(const char* key, const char* panel)
{
    return BasePanel::panelText(intValue(key), panel);
}

void closePopupNamed(const std::shared_ptr<ViewManager>& views, const char* name)
{
    // Does nothing without a view manager or when the popup is not open, so callers need not check
    // either.
    if (auto popup = views ? views->getPopupIfOpen(name) : nullptr)
        popup->close();
}

// The garden builder's parameters: placed pieces and definitions by kind, as typed records.
Value gardenParameters(const std::vector<std::shared_ptr<MuseumDecorationVO>>& placed, const GameModel* game)
{
    Value pieces = Value::array();
    for (const auto& piece : placed)
        pieces.append(Value::object(MuseumDecorationVO::kClassName, Dictionary(), piece));
    // Stays empty without a game model or definitions; the builder still gets both keys.
    Dictionary byKind;
    if (game && game->decorationDefinitionDictionary())
        for (const auto& [kind, list] : *game->decorationDefinitionDictionary()) {
            Value kindList = Value::array();
            for (const auto& definition : list)
                kindList.append(Value::object("DecorationVO", Dictionary(), definition));
            byKind.set(kind, std::move(kindList));
        }
    return Value::dictionary({ { names::kBuildUserGardenPiecesKey, std::move(pieces) },
        { names::kBuildUserGardenDefinitionsKey, Value(std::move(byKind)) } });
}

} // namespace

// Only records the wish to visit: the switch itself starts when pollVisitTarget next runs. Until
// then a second call simply replaces the neighbour, the name and the source of the first.
void SocialManager::visitFriendGardenwithId(const std::string& uid, const std::string& gardenName, int source)
{
    auto host = gameHost();
    if (host)
        host->cacheGardenImageIfNeeded();
    // Remembered for the way home, where gardenSwitchCompleted opens the social popup at this
    // index if it is 1 or more.
    visiting_source = source;
    visiting_neighbor_gardenName = gardenName;
    visiting_neighbor = uid;
    visiting_target = kVisitNeighbour;
    if (host) {
        host->closeBuildMenu();
        host->showBottomHud();
    }
}

void SocialManager::pollVisitTarget()
{
    // The target is cleared before the visit starts, so repeated polls start it once, and a target
    // set during the call is kept for the next poll.
    if (visiting_target == kVisitNeighbour) {
        visiting_target = kVisitNothing;
        visitNeighbor();
    } else if (visiting_target == kVisitHome) {
        visiting_target = kVisitNothing;
        visitBackToSelf();
    }
}

void SocialManager::visitNeighbor()
{
    // The ownership stays at switching until neighbourGardenShown sets it to the neighbour's
    // garden or a failed load leads back home. The popup shown next is closed by its class name in
    // museumLoaded or museumLoadFailed.
    friendModel()->setGardenOwnershipState(FriendModel::kSwitchingGarden);
    if (auto views = this->views())
        views->showPopup(VisitGardenPopup::kClassName, views->popupLayer().get(),
            Value::dictionary(
                { { "desc", visitText("2", VisitGardenPopup::kClassName) + " " + visiting_neighbor_gardenName } }));
    // A player without an id is sent as an empty value; the request goes out all the same.
    auto user = server().user();
    runAction(kMuseumLoadId, MuseumLoadAction::kClassName,
        Value::dictionary({ { MuseumLoadAction::kUserIdKey, user && user->userId() ? Value(*user->userId()) : Value() },
            { MuseumLoadAction::kFriendIdKey, visiting_neighbor } }));
}

void SocialManager::museumLoaded(const Value& dataVO)
{
    // A reply that carries no garden is handled like a failed load; otherwise the loading popup
    // would stay and the ownership would remain at switching.
    auto museum = singleRecordOf<LoadMuseumVO>(dataVO, "a neighbour's garden");
    if (!museum) {
        TRACE_LINE(kTraceWarn, "the neighbour's garden reply carries no garden");
        museumLoadFailed();
        return;
    }
    // The neighbour, the like and Blitz flags and the visit reward must be stored before the
    // garden is built, because neighbourGardenShown reads them back from the friend model and not
    // from the reply.
    auto friends = friendModel();
    friends->setActiveFriend(museum->neighbor());
    friends->activeFriend_has_liked = museum->has_liked;
    friends->activeFriend_is_blitz_valid = museum->is_blitz_valid;
    auto user = server().user();
    auto game = server().model<GameModel>();
    if (user)
        user->neighborMuseumDecorations = recordsOf<MuseumDecorationVO>(museum->museumDecorationsArray);
    // Has to come before gardenParameters, which takes the definitions from the game model and not
    // from the reply.
    if (game)
        game->setDecorationDictionary(recordsOf<DecorationVO>(museum->decorationDefinitionsArray));
    friends->neighborBonusVisitVO = museum->neighborBonusVisit;
    closePopupNamed(views(), VisitGardenPopup::kClassName);
    // Without a user the builder gets an empty list of pieces.
    runAction(kNeighbourGardenBuiltId, names::kBuildUserGarden,
        gardenParameters(
            user ? user->neighborMuseumDecorations : std::vector<std::shared_ptr<MuseumDecorationVO>> {}, game.get()));
}

void SocialManager::museumLoadFailed()
{
    // Home in order: the loading popup goes, the own garden is built again, and its completion
    // puts the ownership back to the own garden.
    closePopupNamed(views(), VisitGardenPopup::kClassName);
    // Forgets the neighbour, as the visit did not come about.
    visiting_neighbor.clear();
    // Without a host no garden is built and no completion follows, so the ownership is put back
    // directly.
    if (auto host = gameHost())
        host->showUserBuilding();
    else
        friendModel()->setGardenOwnershipState(FriendModel::kOwnGarden);
}

void SocialManager::neighbourGardenShown()
{
    auto host = gameHost();
    if (host)
        host->showBackButton();
    auto friends = friendModel();
    auto neighbour = friends->activeFriend();
    auto game = server().model<GameModel>();
    // The level is worked out from the neighbour's experience; a missing value counts as 0
    // experience, and without a game model or neighbour the level shown is 0.
    const int level = game && neighbour ? game->calculateLevelWithXp(intValue(neighbour->xp.value_or("0"))) : 0;
    // The last argument turns the flag round: a garden already liked offers no further like.
    updateVisitGardenUI(neighbour && neighbour->playId ? *neighbour->playId : std::string(), level,
        neighbour ? neighbour->garden_liking_score : 0, !friends->activeFriend_has_liked);
    // Must be set before gardenSwitchCompleted, which picks its branch by this state; while it
    // still says switching, the quest icons and the garden name would stay visible.
    friends->setGardenOwnershipState(FriendModel::kNeighbourGarden);
    gardenSwitchCompleted();

    auto bonus = singleRecordOf<NeighborBonusVisitVO>(friends->neighborBonusVisitVO, "a visit reward");
    // The experience decides about the whole reward: with 0 experience and 50 silver nothing is
    // added and no popup appears.
    if (bonus && bonus->rewardedXP >= 1) {
        const std::string garden = neighbour && neighbour->garden_name ? *neighbour->garden_name : std::string();
        // The popup gets the amounts of the reward itself, not the player's new totals, so it does
        // not depend on the additions below.
        Value data = Value::dictionary(
            { { "titleText", garden }, { "messageText", visitText("2", RewardVisitNeighbourPopUp::kLayoutName) },
                // Under the garden's name the line says what it gives; the thanks stand once, below.
                { "smallTitleText", visitText("4", RewardVisitNeighbourPopUp::kLayoutName) },
                { "xpText", std::to_string(bonus->rewardedXP) },
                { "coinText", std::to_string(bonus->rewardedInGameCurrency) },
                { "enegryText", std::to_string(bonus->rewardedEnergy) } });
        if (auto user = server().user()) {
            user->beginEdit();
            // Negative experience counts as 0 before the reward is added, so -1 with a reward of 5
            // starts from 0. Silver and energy start from their present values.
            user->setXp(addServerAmount(std::max(user->xp(), 0), bonus->rewardedXP, "the visit reward's experience"));
            user->setIngameCash(
                addServerAmount(user->ingameCash(), bonus->rewardedInGameCurrency, "the visit reward's silver"));
            user->setEnergy(addServerAmount(user->energy(), bonus->rewardedEnergy, "the visit reward's energy"));
            user->update();
        }
        TRACE_LINE(kTraceInfo, "visit reward: {} xp, {} silver, {} energy (in-game {})", bonus->rewardedXP,
            bonus->rewardedInGameCurrency, bonus->rewardedEnergy, bonus->inGameCurrency);
        if (auto views = this->views())
            views->showPopup(RewardVisitNeighbourPopUp::kClassName, nullptr, data);
    }
    if (host)
        host->updateReputationGain();
}

void SocialManager::gardenSwitchCompleted()
{
    auto host = gameHost();
    // Serves both directions, and the ownership tells which garden has just appeared. The caller
    // must have set it by now: at switching neither branch runs and only the live tile is
    // refreshed.
    const int state = friendModel()->gardenOwnershipState();
    TRACE_LINE(kTraceInfo, "garden switch completed, ownership {}", state);
    if (state == FriendModel::kOwnGarden) {
        if (host)
            host->setQuestIconsVisible(true);
        // Brings the player back to the social popup the visit was started from; a source below 1
        // opens none.
        if (visiting_source >= 1)
            if (auto views = this->views())
                views->showSocialPopup(Value::dictionary({ { "index", Value::integer(visiting_source) } }));
        if (host)
            host->setGardenNamePartsVisible(true);
        // Closes the popup that visitBackToSelf put up for the way home.
        closePopupNamed(views(), VisitGardenPopup::kClassName);
    } else if (state == FriendModel::kNeighbourGarden) {
        if (host) {
            host->setQuestIconsVisible(false);
            host->setGardenNamePartsVisible(false);
        }
    }
    // The session is held weakly and may be gone, in which case the tile is left as it is.
    if (auto social = m_social.lock())
        social->inviteTileManager()->updateLiveTileUIForced(false);
}

void SocialManager::handleEvents(Control*)
{
    // Like the way out, the way home is only noted here; pollVisitTarget starts it and clears the
    // target.
    visiting_neighbor.clear();
    visiting_target = kVisitHome;
}

void SocialManager::visitBackToSelf()
{
    // The banner goes and the popup appears at once, while the own garden is built only after
    // kHomeBuildDelay. gardenSwitchCompleted takes the popup away once the ownership is back at
    // the own garden.
    friendModel()->setGardenOwnershipState(FriendModel::kSwitchingGarden);
    removeVisitGardenUI();
    if (auto views = this->views())
        views->showPopup(VisitGardenPopup::kClassName, views->popupLayer().get(),
            Value::dictionary({ { "desc", visitText("1", VisitGardenPopup::kClassName) } }));
    // A return still waiting is cancelled, so two requests in a row build the garden once, counted
    // from the later one.
    if (m_homeBuildTimer)
        m_homeBuildTimer->invalidate();
    // The manager holds this timer, so the callback keeps only a weak pointer and does nothing
    // once the manager is gone.
    std::weak_ptr<SocialManager> weak = weak_from_this();
    m_homeBuildTimer = RunLoop::main().scheduleTimer(kHomeBuildDelay, false, [weak](Timer&) {
        auto self = weak.lock();
        if (!self)
            return;
        // The timer fires once, so it is dropped before the build; a return requested during the
        // build can then store its own timer without losing it here.
        self->m_homeBuildTimer.reset();
        if (auto host = self->gameHost())
            host->showUserBuilding();
    });
}

void SocialManager::gotoBlitzSceneForMission(const std::shared_ptr<MissionVO>& mission)
{
    if (!mission)
        return;
    // A mission without a scene, or with fields unset, still starts: the missing values are passed
    // on empty.
    auto scene = mission->sceneRecord();
    Value start = Value::dictionary({ { "sceneName", scene && scene->name ? Value(*scene->name) : Value() },
        { "mid", mission->mid ? Value(*mission->mid) : Value() },
        { "sceneURL", scene && scene->background_path ? Value(*scene->background_path) : Value() } });
    if (auto host = gameHost())
        host->startHOGBlitzScene(start);
}

void SocialManager::likeVisitedGarden()
{
    // The banner exists only while the visit display is up; outside it the like has no effect.
    if (m_visitBanner)
        m_visitBanner->likeButtonPressed();
}

void SocialManager::updateVisitGardenUI(const std::string& name, int level, int likes, bool likeAllowed)
{
    // The banner is made at the first need and reused until removeVisitGardenUI. If init fails it
    // is dropped again, so the visit goes on without a banner and the next call makes a new
    // attempt.
    if (!m_visitBanner) {
        m_visitBanner = std::make_shared<VisitFriendsGardenController>();
        m_visitBanner->setViewManager(views());
        if (!m_visitBanner->init()) {
            m_visitBanner.reset();
            return;
        }
    }
    auto friends = friendModel();
    // The neighbour as a person: the avatar and the name on the networks, else the garden's.
    std::string shownName = name;
    if (auto neighbour = friends->activeFriend()) {
        m_visitBanner->socialUser = SocialUser::initWithBaseUser(neighbour, m_server);
        if (m_visitBanner->socialUser) {
            m_visitBanner->socialUser->getProfilePicture(m_visitBanner->nbrPhoto);
            // The order matters: the label first gets the given name, getProfileName may then
            // replace it, and the text read back goes to updateName. Passing the given name there
            // instead would overwrite a profile name already found.
            m_visitBanner->displayNameLabel->setText(name);
            m_visitBanner->socialUser->getProfileName(m_visitBanner->displayNameLabel);
            shownName = m_visitBanner->displayNameLabel->text();
        }
    }
    m_visitBanner->updateName(shownName, level, likes, likeAllowed);
    m_visitBanner->setBlitzMarkVisible(friends->activeFriend_is_blitz_valid);
    if (auto layer = views() ? views()->isoLayer() : nullptr)
        layer->addSubview(m_visitBanner->view());
}

void SocialManager::hideBlitzExclamation()
{
    // Without a banner there is no mark to hide, so the call does nothing.
    if (m_visitBanner)
        m_visitBanner->hideBlitzExclamation();
}

void SocialManager::removeVisitGardenUI()
{
    if (!m_visitBanner)
        return;
    // Cleaned up while the manager still holds it, then released; the next updateVisitGardenUI
    // makes a new banner.
    m_visitBanner->cleanup();
    m_visitBanner.reset();
}

} // namespace tessaly
