/*
 * Shows one mission as a tile on the scene selection panel and turns taps on it into a popup, an
 * accepted challenge or a scene start. initializeTile must come first, as it sets the mission the
 * other steps read; activateTile or lockTile then picks the look. A tap runs from loadScene
 * through buttonPressed to decide, and from there, after a delay, to startHOGSceneSelector. On a
 * pad one tap goes all the way, while on a phone the first tap enlarges the tile and the second
 * decides. isLocked, isPremium and isScaled carry the state between these steps.
 */
#include "hog/play/HOGSceneSelectTile.h"

#include "foundation/ConsoleLog.h"
#include "foundation/RunLoop.h"
#include "hog/play/ChapterView.h"
#include "hog/play/ISceneSelectServices.h"
#include "hog/play/SceneSelectHelpers.h"
#include "hog/scene/HOGManager.h"
#include "server/ServerSession.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

namespace tessaly {

namespace {

using H = SceneSelectHelpers;
constexpr const char* kTexts = HOGSceneSelectTile::kTexts;

// Queues a lock popup; it names the popup layer as its parent, so when it opens at once it shows
// there, over the selection panel, rather than on the queue's layer below it.
void queueOverPanel(ViewManager& views, const std::string& name, const Value& data)
{
    // Adding to the queue may not open the popup at once. Only if this popup is the active one
    // afterwards is its view moved to the popup layer; otherwise it waits its turn in the queue.
    views.addQueuedPopup(name, data);
    if (views.activeQueuedPopupName() == name && views.activeQueuedPopup() && views.popupLayer())
        views.popupLayer()->addSubview(views.activeQueuedPopup()->view());
}

bool tilePad()
{
    return ProgramSettings::isPadDevice();
}

std::string text(const char* key)
{
    return H::uiText(key, kTexts);
}

} // namespace

ServerSession& HOGSceneSelectTile::server() const
{
    return ServerSession::of(m_server);
}

HOGSceneSelectTile::HOGSceneSelectTile(std::weak_ptr<ServerSession> server, std::weak_ptr<HOGManager> coordinator)
    : m_server(std::move(server))
    , m_coordinator(std::move(coordinator))
{
    // Outlets and actions are registered by name before the layout is loaded, because loading is
    // what connects them to this object. A new control in the layout needs its entry in one of
    // these lists.
    for (auto& [name, slot] : std::initializer_list<std::pair<const char*, std::shared_ptr<View>*>> { { "view", &view },
             { "starView", &starView }, { "lockView", &lockView }, { "lockOverlay", &lockOverlay },
             { "footerView", &footerView }, { "timeExpiredOverlay", &timeExpiredOverlay },
             { "friendProfilePicView", &friendProfilePicView }, { "vsImageView", &vsImageView },
             { "repPercentageView", &repPercentageView }, { "crystalView", &crystalView } })
        outlet(name, *slot);
    for (auto& [name, slot] : std::initializer_list<std::pair<const char*, std::shared_ptr<ImageView>*>> {
             { "tileBackground", &tileBackground }, { "sceneTumbnail", &sceneTumbnail }, { "star1", &star1 },
             { "star2", &star2 }, { "star3", &star3 }, { "star4", &star4 }, { "goldIcon", &goldIcon },
             { "repIcon", &repIcon }, { "m_newRibonView", &m_newRibonView }, { "premiumRibonView", &premiumRibonView },
             { "schineView", &schineView }, { "rewardDecoIconView", &rewardDecoIconView },
             { "sceneTitleRibbonImage", &sceneTitleRibbonImage }, { "playButtonImageView", &playButtonImageView } })
        outlet(name, *slot);
    for (auto& [name, slot] : std::initializer_list<std::pair<const char*, std::shared_ptr<Label>*>> {
             { "sceneName", &sceneName }, { "energyCount", &energyCount }, { "sceneInfo", &sceneInfo },
             { "starViewText", &starViewText }, { "crystalCount", &crystalCount }, { "completeLabel", &completeLabel },
             { "timeExpiredTitle", &timeExpiredTitle }, { "timeExpiredMsg", &timeExpiredMsg },
             { "lockedMsgForIPhone", &lockedMsgForIPhone } })
        outlet(name, *slot);
    outlet("unlockBtn", unlockBtn);
    outlet("playBtn", playBtn);
    action("loadScene:", [this](Control&) { loadScene(); });
    action("unlockButtonPressed:", [](Control&) { ConsoleLog::debug("unlock button pressed"); });
    auto loaded = LayoutLoader::load(kLayoutName, *this);
    if (!loaded)
        ConsoleLog::error(loaded.error());
    // If the layout gave no root view, a plain one stands in, since later code uses view without
    // testing it.
    if (!view)
        view = std::make_shared<View>(Rect { 0, 0, 200, 160 });
    // The quest ribbon is built here in code, in its own view beside the tile's root. It stays
    // hidden until activateTile or lockTile finds a quest scene.
    questView = std::make_shared<View>(tilePad() ? Rect { 175, -7, 42, 60 } : Rect { 96, -7, 40, 40 });
    auto ribbon = Image::namedUncached(H::chinese() ? "scene_questRibbon.png" : "scene_questRibbon_tw.png");
    auto ribbonView = std::make_shared<ImageView>(ribbon);
    if (!tilePad() || !ribbon)
        ribbonView->setFrame({ 0, 0, 40, 40 });
    questView->addSubview(ribbonView);
    questView->setHidden(true);
    for (const std::shared_ptr<View>& v :
        std::initializer_list<std::shared_ptr<View>> { crystalView, completeLabel, playButtonImageView })
        H::setHidden(v, true);
    if (!H::chinese()) {
        if (m_newRibonView)
            m_newRibonView->setImage(Image::named("scene_labelNew_tw.png"));
        if (premiumRibonView)
            premiumRibonView->setImage(Image::named("scene_labelPremium_tw.png"));
    }
    H::setText(completeLabel, BasePanel::panelText(1, kLayoutName));
}

HOGSceneSelectTile::~HOGSceneSelectTile() = default;

// Both views go into the slot, the ribbon second so that it lies above the tile. The tap
// animations scale the slot, and so the two together.
void HOGSceneSelectTile::addAsSubView(View& slot)
{
    slot.addSubview(view);
    slot.addSubview(questView);
}

bool HOGSceneSelectTile::isCrystalScene() const
{
    return missionVO && HOGModel::isCrystalScene(*missionVO);
}

// Without a model the chapter counts as ended. missionVO must be set, as it is read without a
// test.
bool HOGSceneSelectTile::chapterEnded() const
{
    auto model = server().model<HOGModel>();
    return !model || model->isTCStoryExpired(H::toInt(missionVO->parent_stid));
}

void HOGSceneSelectTile::initializeTile(std::shared_ptr<MissionVO> mission)
{
    // The lock parts are hidden first so that a tile used again for another mission does not keep
    // the old one's look until activateTile or lockTile runs.
    H::setHidden(lockView, true);
    H::setHidden(lockOverlay, true);
    if (!tilePad())
        H::setHidden(lockedMsgForIPhone, true);
    ViewManager::setCustomFontAndShadow(*view);
    missionVO = std::move(mission);
    isPremium = HOGModel::isPremium(*missionVO);
    // Names for scripts and tests to find this scene's tile by.
    view->setAccessibilityIdentifier("tile-" + missionVO->mid.value_or(""));
    if (playBtn)
        playBtn->setAccessibilityIdentifier("tilePlay-" + missionVO->mid.value_or(""));
    auto player = server().model<UserModel>();
    const int cost = H::toInt(missionVO->unlock_cost);
    if (unlockBtn) {
        // The button is hidden when there is no player or the scaled cost comes to less than 1.
        // This is only a first setting: activateTile hides the button and lockTile decides anew.
        const bool hide = !player || player->getScaledRealCash(cost) < 1;
        unlockBtn->setHidden(hide);
        if (!hide)
            if (auto green = Image::named("btn_green24x24.png"))
                unlockBtn->setBackgroundImage(green->stretchable(10, 0));
    }
    const int mid = H::toInt(missionVO->mid);
    auto services = ISceneSelectServices::installed();
    // The challenger's picture and the versus image are shown or hidden together, depending on
    // whether a challenge exists for this mission. Without installed services there is none.
    auto challenger = services ? services->checkIfTheMissionIsChallenged(mid) : std::nullopt;
    challengerId = challenger ? std::optional<int>(challenger->userId) : std::nullopt;
    if (challenger && !tilePad() && friendProfilePicView)
        friendProfilePicView->setTransform(AffineTransform::scale(0.6, 0.6));
    H::setHidden(friendProfilePicView, !challenger);
    H::setHidden(vsImageView, !challenger);
    H::setText(energyCount, missionVO->energy_cost.value_or(""));
    H::setText(sceneName, H::missionText(missionVO->name.value_or("") + ".title"));
    H::setHidden(m_newRibonView, true);
    H::setHidden(premiumRibonView, true);
    // Kept as a field because activateTile and lockTile both read it later for the quest ribbon.
    isQuestScene = services && services->isAnyStoryQuestByMID(mid);
    if (!tilePad())
        resetTileForIPhone(true);
    H::setText(timeExpiredTitle, text("TimeExpiredTitle"));
    H::setText(timeExpiredMsg, text("TimeExpiredMsg"));
}

// Undoes what lockTile set, so a tile can go from locked to open without being built again. The
// mission must already be set by initializeTile.
void HOGSceneSelectTile::activateTile()
{
    isLocked = false;
    const bool crystal = isCrystalScene();
    H::setHidden(lockView, true);
    H::setHidden(lockOverlay, true);
    H::setHidden(starView, false);
    H::setHidden(starViewText, false);
    H::setHidden(unlockBtn, true);
    H::setHidden(goldIcon, true);
    H::setHidden(repIcon, true);
    H::setHidden(sceneInfo, true);
    // The "new" ribbon is the weakest mark: it needs a total score of exactly 0 and gives way if
    // the scene is premium, crystal or part of a quest.
    H::setHidden(m_newRibonView, !(missionVO->total_score == 0 && !isPremium && !crystal && !isQuestScene));
    H::setHidden(premiumRibonView, !isPremium);
    m_flashing = isPremium || crystal || isQuestScene;
    if (crystal) {
        H::setHidden(crystalView, false);
        H::setText(crystalCount, std::to_string(missionVO->m_crystalCost));
    }
    if (!tilePad()) {
        H::setHidden(lockedMsgForIPhone, true);
        // On a phone the percentage belongs to the enlarged tile only, so it follows isScaled.
        H::setHidden(repPercentageView, !isScaled);
    }
    if (tileBackground)
        tileBackground->setHighlighted(isPremium);
    questView->setHidden(!isQuestScene);
}

// Sorts the tile into exactly one of three kinds, with premium taking precedence over crystal and
// reputation left for the rest. Button, icons and text below all follow from that choice.
void HOGSceneSelectTile::lockTile()
{
    isLocked = true;
    const bool crystal = !isPremium && isCrystalScene();
    const bool reputation = !isPremium && !crystal;
    const int cost = H::toInt(missionVO->unlock_cost);
    H::setHidden(lockView, false);
    H::setHidden(lockOverlay, false);
    H::setHidden(starView, true);
    H::setHidden(starViewText, true);
    std::string unlockTitle = text("unlockForGold");
    H::replaceAll(unlockTitle, "%numGold%", std::to_string(cost) + "  ");
    // A premium scene always offers the unlock button and a crystal scene never does. A reputation
    // scene offers it only for a price of at least 1, so a cost of 0 leaves reputation as the one
    // way shown.
    const bool unlockShown = isPremium || (reputation && cost >= 1);
    if (unlockBtn) {
        unlockBtn->setHidden(!unlockShown);
        unlockBtn->setTitle(unlockTitle);
    }
    H::setHidden(goldIcon, crystal);
    H::setHidden(repIcon, !(reputation && (tilePad() || isScaled)));
    std::string info;
    if (isPremium) {
        info = text("premiumScene");
    } else if (crystal) {
        // While the chapter runs, the text tells how many quests remain, 0 if no services are
        // installed. Once it has ended the text stays empty and the expired overlay appears
        // instead.
        if (!chapterEnded()) {
            auto services = ISceneSelectServices::installed();
            info = text("RemainingQuestText");
            H::replaceAll(info, "#numquests#",
                std::to_string(services ? services->remainingNumberOfQuestForMission(H::toInt(missionVO->mid)) : 0));
        }
        H::setHidden(timeExpiredOverlay, !chapterEnded());
    } else {
        info = text("unlockat");
        H::replaceAll(info, "%numRep%", ViewManager::getCommaSeparatedString(missionVO->reputation) + "  ");
    }
    H::setText(sceneInfo, info);
    // A pad always shows the text. A phone shows it only on an enlarged tile that is not a crystal
    // scene; for those, buttonPressed copies the text into lockedMsgForIPhone, so it must be set
    // even while hidden.
    H::setHidden(sceneInfo, !(tilePad() || (isScaled && !crystal)));
    H::setHidden(m_newRibonView, true);
    H::setHidden(premiumRibonView, !isPremium);
    m_flashing = isPremium;
    H::setHidden(repPercentageView, true);
    if (tileBackground)
        tileBackground->setHighlighted(isPremium);
    questView->setHidden(!isQuestScene);
}

void HOGSceneSelectTile::fillStarsOnTile(int stars)
{
    const std::shared_ptr<ImageView> all[] = { star1, star2, star3, star4 };
    // Stars fill from the left: 2 highlights star1 and star2, 0 clears all four, and a number
    // above 4 simply fills them all.
    for (int i = 0; i < 4; ++i)
        if (all[i])
            all[i]->setHighlighted(i < stars);
}

void HOGSceneSelectTile::refreshTile()
{
    ConsoleLog::debug("refresh tile " + (missionVO ? missionVO->mid.value_or("") : std::string()));
}

void HOGSceneSelectTile::loadThumnailImage()
{
    const std::string scene = H::sceneName(*missionVO);
    // The bundled scene takes its picture from a name with the "bundle_" prefix; other scenes go
    // through the thumbnail key.
    H::streamImage(scene == SceneAssetManager::kBundledScene ? std::optional<std::string>("bundle_" + scene + ".jpg")
                                                             : H::thumbnailKey(scene),
        sceneTumbnail);
    if (!isCrystalScene())
        return;
    auto game = server().model<GameModel>();
    // The reward icon is for crystal scenes, and it is revealed only if the decoration exists, has
    // an image path and streamImage reports success. Otherwise its visibility is left as it was.
    auto decoration = game ? game->getDecorationWithDid(H::toInt(missionVO->m_reward_decoration_id)) : nullptr;
    if (decoration && decoration->image_path
        && H::streamImage(GameModel::thumbnailKey(*decoration->image_path), rewardDecoIconView))
        H::setHidden(rewardDecoIconView, false);
}

void HOGSceneSelectTile::loadScene()
{
    auto views = ViewManager::sharedInstance();
    // A tap is dropped while the energy popup is open or while another tap holds the guard. The
    // guard lives in the view manager, so it covers the other tiles too.
    if (views->isPopupVisible(names::kNotEnoughEnergyPopUp) || views->sceneTileTouched())
        return;
    // Only a tap that will lead to decide takes the guard: any tap on a pad, or the second one on
    // a phone. A phone's first tap just enlarges the tile, so the next one must not be blocked.
    // The timer releases the guard after kGuardSeconds.
    if (tilePad() || isScaled) {
        views->setSceneTileTouched(true);
        std::weak_ptr<ViewManager> weakViews = views;
        RunLoop::main().performAfterDelay(kGuardSeconds, [weakViews] {
            if (auto v = weakViews.lock())
                v->resetSceneTouchTile();
        });
    }
    buttonPressed();
}

// The slot is what gets scaled, so a tile not yet placed through addAsSubView ignores the tap.
void HOGSceneSelectTile::buttonPressed()
{
    View* slot = view->superview();
    if (!slot)
        return;
    std::weak_ptr<HOGSceneSelectTile> weak = weak_from_this();
    // This is the second tap on a phone. The tile shrinks back and decide runs when the animation
    // is done; isScaled is cleared at once, so the tile already counts as small in the meantime.
    if (!tilePad() && isScaled) {
        H::setHidden(lockedMsgForIPhone, true);
        View::animate(
            0.1, [slot] { slot->setTransform(AffineTransform()); },
            [weak](bool) {
                if (auto self = weak.lock())
                    self->decide();
            });
        resetTileForIPhone(true);
        isScaled = false;
        return;
    }
    double factor = 1.25;
    if (!tilePad()) {
        H::setHidden(lockedMsgForIPhone, true);
        // At most one phone tile should stay enlarged, so the others shrink before this one grows.
        // The slot is then brought to the front so that its neighbours do not cover the larger
        // tile.
        if (chapterView)
            for (const auto& other : chapterView->missionTilesArray)
                if (other.get() != this && other->isScaled)
                    other->resetScaledAnimation();
        if (slot->superview())
            slot->superview()->bringSubviewToFront(slot);
        // A locked crystal scene shows its message in a label of its own, filled from the text
        // lockTile prepared. The usual footer parts are hidden to make way for it.
        if (isLocked && !isPremium && isCrystalScene()) {
            if (chapterEnded()) {
                H::setHidden(lockedMsgForIPhone, true);
            } else {
                H::setText(lockedMsgForIPhone, sceneInfo ? sceneInfo->text() : std::string());
                H::setHidden(lockedMsgForIPhone, false);
            }
            for (const std::shared_ptr<View>& v :
                std::initializer_list<std::shared_ptr<View>> { sceneInfo, starViewText, footerView, repIcon })
                H::setHidden(v, true);
        }
        factor = 1.15;
    }
    H::playSound("ButtonClickYes");
    View::animate(
        0.1, [slot, factor] { slot->setTransform(AffineTransform::scale(factor, factor)); },
        [weak, slot](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            // A pad bounces to 1.25 and back, then decides. A phone stays at 1.15 and is marked as
            // enlarged only now, so a tap during the growth still counts as a first tap.
            if (tilePad()) {
                View::animate(
                    0.1, [slot] { slot->setTransform(AffineTransform()); },
                    [weak](bool) {
                        if (auto again = weak.lock())
                            again->decide();
                    });
            } else {
                self->isScaled = true;
                self->resetTileForIPhone(false);
            }
        });
}

// Shrinks the tile without deciding anything; buttonPressed calls it on the other enlarged tiles
// when a new one is chosen.
void HOGSceneSelectTile::resetScaledAnimation()
{
    if (View* slot = view->superview())
        View::animate(0.1, [slot] { slot->setTransform(AffineTransform()); });
    resetTileForIPhone(true);
    isScaled = false;
}

// Sets the phone layout: compact hides title, footer and lock details, and the enlarged form
// brings them back according to the lock state. It reads isLocked and isPremium, so these must be
// current before the call.
void HOGSceneSelectTile::resetTileForIPhone(bool compact)
{
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>> {
             footerView, sceneTitleRibbonImage, sceneName, playButtonImageView })
        H::setHidden(v, compact);
    if (compact) {
        for (const std::shared_ptr<View>& v :
            std::initializer_list<std::shared_ptr<View>> { sceneInfo, repIcon, lockedMsgForIPhone })
            H::setHidden(v, true);
        return;
    }
    if (isLocked) {
        H::setHidden(sceneInfo, false);
        H::setHidden(repIcon, isPremium);
        // This has to follow the two lines above, as it takes back what they showed: a locked
        // crystal scene uses lockedMsgForIPhone instead.
        if (isCrystalScene() && !isPremium)
            for (const std::shared_ptr<View>& v :
                std::initializer_list<std::shared_ptr<View>> { sceneInfo, starViewText, footerView, repIcon })
                H::setHidden(v, true);
    } else {
        H::setHidden(repPercentageView, false);
    }
    // The transform is set to a fixed scale rather than multiplied, so enlarging the tile again
    // does not shrink the labels further.
    for (const std::shared_ptr<View>& v :
        std::initializer_list<std::shared_ptr<View>> { sceneInfo, starViewText, sceneName })
        if (v)
            v->setTransform(AffineTransform::scale(0.85, 0.85));
}

// Checks run in a fixed order: lock, energy, crystals, challenge, then the normal start. The first
// that applies ends the method, so a locked tile never asks for energy, and a challenge is
// accepted only if the player can afford the scene.
void HOGSceneSelectTile::decide()
{
    auto views = ViewManager::sharedInstance();
    // Disabled up front so that the button cannot fire again during the start delay. The exits
    // that only open a popup enable it again, and a new exit of that kind must do the same.
    if (playBtn)
        playBtn->setEnabled(false);
    const Value popupLayer = Value("popupLayer");
    if (isLocked) {
        if (playBtn)
            playBtn->setEnabled(true);
        const Value record = Value::object(MissionVO::kClassName, {}, missionVO);
        // The order matches lockTile, premium before crystal before reputation, so the popup fits
        // the look of the tile. A crystal scene whose chapter has ended opens nothing.
        if (isPremium) {
            queueOverPanel(*views, "LockPremiumScenePopUp",
                Value::dictionary({ { "mission", record }, { "parent", popupLayer } }));
        } else if (isCrystalScene()) {
            if (!chapterEnded())
                views->showPopup(names::kTimeCrystalLockedScenePopup, nullptr,
                    Value::dictionary({ { "mission", record }, { "parent", popupLayer } }));
        } else {
            queueOverPanel(*views, "LockScenePopUp",
                Value::dictionary({ { "gold", H::toInt(missionVO->unlock_cost) },
                    { "reputation", missionVO->reputation }, { "mid", Value(missionVO->mid.value_or("")) },
                    { "mission", record }, { "parent", popupLayer } }));
        }
        return;
    }
    H::playSound("ButtonClickPlay");
    auto player = server().model<UserModel>();
    // Energy equal to the cost is enough: with a cost of 20, 20 passes and 19 opens the popup. A
    // missing player model is treated like too little energy.
    if (!player || player->energy() < H::toInt(missionVO->energy_cost)) {
        if (playBtn)
            playBtn->setEnabled(true);
        views->showPopup(names::kNotEnoughEnergyPopUp, nullptr, Value());
        return;
    }
    if (isCrystalScene()) {
        auto game = server().model<GameModel>();
        auto material = game ? game->getTimeCrystalMaterial() : nullptr;
        // A missing game model or material counts as 0 crystals, so a scene with a crystal cost
        // above 0 then opens the popup. Nothing is deducted here; the count is only compared.
        const int crystals = material ? H::toInt(material->count) : 0;
        if (missionVO->m_crystalCost > crystals) {
            // Enabled again: the player may come back to this tile after buying crystals.
            if (playBtn)
                playBtn->setEnabled(true);
            views->showPopup(names::kNeedMoreCrystalPopup, nullptr, Value());
            return;
        }
    }
    const int mid = H::toInt(missionVO->mid);
    auto services = ISceneSelectServices::installed();
    // A challenged mission does not start from here: the request is accepted through the services
    // instead. The first challenge in the list with this mission's id supplies the request id.
    if (services && services->checkIfTheMissionIsChallenged(mid)) {
        std::string requestId;
        for (const auto& challenge : services->challengeList())
            if (challenge.mission_id == mid) {
                requestId = std::to_string(challenge.request_id);
                break;
            }
        services->acceptFriendRequest(requestId, ISceneSelectServices::kChallengeAcceptType);
        return;
    }
    // On a phone an overlay covers the popup layer during the delay. Its tag is how
    // startHOGSceneSelector finds it again if the start fails.
    if (!tilePad() && views->popupLayer())
        views->addOverlayViewWithRect(views->popupLayer()->frame(), *views->popupLayer(), kTileOverlayTag);
    // Held weakly, so a tile destroyed during the delay starts nothing.
    std::weak_ptr<HOGSceneSelectTile> weak = weak_from_this();
    RunLoop::main().performAfterDelay(kStartDelay, [weak] {
        if (auto self = weak.lock())
            self->startHOGSceneSelector();
    });
    if (H::tutorial(m_coordinator.lock()) && missionVO->mid == std::optional<std::string>("28"))
        H::postTutorialStep(6, 1);
}

void HOGSceneSelectTile::startHOGSceneSelector()
{
    // This is the last check before the coordinator takes over. It undoes what decide prepared,
    // removing the overlay and enabling the button, so the panel can be used again.
    if (H::sceneName(*missionVO).empty()) {
        // A mission the server sent without its scene cannot be played: the tile stays.
        ConsoleLog::error("mission " + missionVO->mid.value_or("") + " has no scene to start");
        if (const auto& layer = ViewManager::sharedInstance()->popupLayer())
            if (View* overlay = layer->viewWithTag(kTileOverlayTag))
                overlay->removeFromSuperview();
        if (playBtn)
            playBtn->setEnabled(true);
        return;
    }
    // If the coordinator is already gone, nothing is started.
    if (auto coordinator = m_coordinator.lock())
        coordinator->startHOGScene(H::sceneStartRecord(*missionVO));
}

} // namespace tessaly
