/*
 * Answers garden edit mode's questions and carries out its actions by handing them on to the main
 * screen, its view manager, the game model and a number of shared managers. World, view manager
 * and model are looked up anew on each call, so one that is absent gives null, false or no action
 * instead of a stale pointer. The two popover objects are different: they are made at first use
 * and kept as long as the host. setConstructionHost() has to run before makeGamePlayController()
 * and showConstructionPopover(), which otherwise return null or do nothing; the status popover
 * does not need it.
 */
#include "app/links/GardenEditHost.h"
#include "quests/TutorialManager.h"
#include "quests/TutorialViewController.h"

#include "garden/world/BuildingGamePlayController.h"
#include "garden/world/BuildingStatusController.h"
#include "garden/world/BuildingUnderConstruction.h"
#include "garden/world/WonderGamePlayController.h"

#include "app/IMainScreen.h"
#include "app/links/GardenBars.h"
#include "audio/AudioManager.h"
#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "garden/hud/MaterialManager.h"
#include "hog/scene/HOGManager.h"
#include "isoEngine/World.h"
#include "quests/QuestManager.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "shell/ViewManager.h"
#include "social/FriendModel.h"

namespace tessaly {

namespace {

// Gives null when there is no model manager, so callers test the result before reading from it.
std::shared_ptr<GameModel> editHostGameModel()
{
    auto models = ModelManager::getModelManagerInstance();
    return models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
}

} // namespace

GardenEditHost::GardenEditHost(IMainScreen& screen)
    : m_screen(screen)
{
}

World* GardenEditHost::world()
{
    return m_screen.gardenWorld();
}

// The bare pointer carries no ownership: a caller must not keep it beyond the layer's own life.
View* GardenEditHost::isoLayer()
{
    auto manager = m_screen.viewManager();
    return manager ? manager->isoLayer().get() : nullptr;
}

NotificationCenter& GardenEditHost::notifications()
{
    return NotificationCenter::defaultCenter();
}

RunLoop& GardenEditHost::runLoop()
{
    return RunLoop::main();
}

bool GardenEditHost::isMainApp() const
{
    auto bundle = Bundle::mainBundle();
    // A missing bundle or a missing key both leave this null, which reads as not the main app.
    const Value* on = bundle ? bundle->objectForInfoDictionaryKey(GardenGestures::kMainAppKey) : nullptr;
    return on && on->asBool();
}

bool GardenEditHost::isTutorialMode() const
{
    return m_screen.isTutorialMode();
}

bool GardenEditHost::isSystemReady() const
{
    return m_screen.isSystemReady();
}

bool GardenEditHost::isBuildingDragged() const
{
    // moveBuilding() sounds like a command, but it is used here for the flag it returns.
    return m_screen.moveBuilding();
}

bool GardenEditHost::isPad() const
{
    return ProgramSettings::isPadDevice();
}

bool GardenEditHost::isUpgradeBuildingEnabled() const
{
    auto game = editHostGameModel();
    // Both the model and its rules can be absent; either gap reads as disabled.
    return game && game->gameRules && game->gameRules->isUpgradeBuildingEnabled;
}

bool GardenEditHost::timeCrystalChaptersEnabled() const
{
    auto game = editHostGameModel();
    return game && game->gameRules && game->gameRules->m_TC_chapters_enabled;
}

int GardenEditHost::neighbourCount() const
{
    return FriendModel::sharedInstance()->neighbourCount();
}

// Goes from a screen point to a cell, then from the cell to world coordinates. The outputs are
// written only on success, so after false the caller still has its old values and must not take
// them for a position.
bool GardenEditHost::getGridAtX(float x, float y, float& worldX, float& worldZ) const
{
    World* w = m_screen.gardenWorld();
    float cellX = 0, cellZ = 0;
    if (!w || !w->screenToWorldX(x, y, cellX, cellZ))
        return false;
    // The edit machine snaps world cells to the grid itself.
    const Vector2 cell = w->translateToWorld(int(cellX), int(cellZ));
    // int() drops the fraction above, so 3.2 and 3.7 both give cell 3 and every point within that
    // cell yields the same position. The flat result's y is the world's z.
    worldX = cell.x;
    worldZ = cell.y;
    return true;
}

Size GardenEditHost::layoutScreenSize() const
{
    return { ViewManager::screenWidthPoints(), ViewManager::screenHeightPoints() };
}

View* GardenEditHost::tutorialOverlay() const
{
    return TutorialViewController::getInstanceIfMade().get();
}

void GardenEditHost::bringHUDsToFront()
{
    if (auto manager = m_screen.viewManager())
        manager->bringHUDsToFront();
}

void GardenEditHost::addOverlayView(const Rect& rect, View& parent, int tag)
{
    // Without a view manager no overlay is laid and the parent stays as it was.
    if (auto manager = m_screen.viewManager())
        manager->addOverlayViewWithRect(rect, parent, tag);
}

void GardenEditHost::applyGameFont(View& view)
{
    ViewManager::setCustomFont(view);
}

std::string GardenEditHost::panelText(int key, const std::string& table) const
{
    const std::string number = std::to_string(key);
    return UITextManager::getPanelTextByKey(number, table).value_or(table + ".a" + number);
}

std::optional<std::string> GardenEditHost::titleOfDecoration(const std::string& name) const
{
    auto game = editHostGameModel();
    // No model and no title look the same to the caller: both are an empty optional.
    return game ? game->getTitleOfDecoration(name) : std::nullopt;
}

void GardenEditHost::streamToImageView(const std::string& key, std::shared_ptr<ImageView> view)
{
    auto manager = m_screen.viewManager();
    // The hook is tested as well as the manager, because an unset one cannot be called. The
    // request is then dropped and the view is left untouched.
    if (manager && manager->hooks().streamToImageView)
        manager->hooks().streamToImageView(key, std::move(view));
}

void GardenEditHost::playSound(const std::string& key)
{
    // The audio manager is fetched through the world for each sound and not kept, because
    // AssetPipeline's destructor sets the world's pointer to null. From then on a sound request
    // passes silently.
    World* w = m_screen.gardenWorld();
    if (AudioManager* audio = w ? w->audioManager() : nullptr)
        audio->playSound(key);
}

void GardenEditHost::refreshQuests()
{
    // The return to normal mode carries out a refresh that waited for it.
    QuestManager::sharedInstance()->refreashQuestsManager();
}

void GardenEditHost::startSelectPanel()
{
    // The scene coordinator's own opening: its sound, the mode reset, the tutorial step and the
    // removal of the overlay the edit mode laid over the garden.
    HOGManager::sharedInstance()->startSelectPanel(std::nullopt);
}

void GardenEditHost::showUpgradeBuildingPopUp(
    std::shared_ptr<MuseumDecorationVO> record, std::shared_ptr<DecorationVO> definition)
{
    MaterialManager::sharedInstance()->showUpgradeBuildingPopUp(std::move(record), std::move(definition));
}

void GardenEditHost::showBottomHud()
{
    GardenBars::showBottomHud();
}

void GardenEditHost::hideBottomHud()
{
    GardenBars::hideBottomHud();
}

void GardenEditHost::zoom(float scale)
{
    m_screen.zoom(scale);
}

bool GardenEditHost::primaryAnubisStamped() const
{
    auto tutorial = TutorialManager::existingInstance();
    // Without a tutorial instance the answer is false, so outside a tutorial the building never
    // counts as stamped.
    return tutorial && tutorial->primaryAnubisStamped();
}

bool GardenEditHost::primaryAnubisReady() const
{
    auto tutorial = TutorialManager::existingInstance();
    return tutorial && tutorial->primaryAnubisReady();
}

void GardenEditHost::setSecondAnubisHandled(bool handled)
{
    if (auto tutorial = TutorialManager::existingInstance())
        tutorial->setSecondAnubisHandled(handled);
    else
        TRACE_LINE(kTraceInfo, "second tutorial building handled: {} outside a tutorial run", handled);
}

// Defined here because the unique pointers need the full popover types, which the header only
// forward-declares. Members go in reverse order of declaration, so both popovers are destroyed
// before the construction host.
GardenEditHost::~GardenEditHost() = default;

// The weak handle keeps the session from being held alive by the controllers and the popover that
// receive it; they have to lock it before use.
std::weak_ptr<ServerSession> GardenEditHost::server() const
{
    return ViewManager::serverOf(m_screen.viewManager()).handle();
}

// Each call makes a new controller, and all of them share the one construction host.
std::shared_ptr<IBuildingGamePlayController> GardenEditHost::makeGamePlayController(bool wonder)
{
    if (!m_constructionHost)
        return nullptr;
    if (wonder)
        return std::make_shared<WonderGamePlayController>(m_constructionHost, server());
    // Only the ordinary building's controller is told whether this is a developer build.
    return std::make_shared<BuildingGamePlayController>(m_constructionHost, isDeveloperBuild(), server());
}

void GardenEditHost::showConstructionPopover(BuildingView* view, View* viewToAdd, int totalTime, int timeRemaining)
{
    if (!m_constructionHost)
        return;
    // The popup is built once, with the host present at the first call. A host set later is not
    // passed to it, so the right one has to be in place before the first popover.
    if (!m_constructionPopup)
        m_constructionPopup = std::make_unique<BuildingUnderConstruction>(*this, *m_constructionHost);
    // The popup object is reused, so its parent view and total must be replaced before it is
    // shown, or it would open with the previous building's. For 30 left of 120, totalTime becomes
    // 120 and the 30 goes in with the call.
    m_constructionPopup->viewToAdd = viewToAdd;
    m_constructionPopup->totalTime = totalTime;
    m_constructionPopup->showPopoverinView(view, timeRemaining);
}

void GardenEditHost::hideConstructionPopover()
{
    // Hiding never builds the popup, and a hidden one is kept for the next showing.
    if (m_constructionPopup)
        m_constructionPopup->hidePopUp();
}

// Makes the popover on first demand and returns the same object afterwards. Plain buildings and
// wonders share it, so showing one replaces what was set for the other.
BuildingStatusController& GardenEditHost::statusPopover()
{
    if (!m_statusPopover)
        m_statusPopover = std::make_unique<BuildingStatusController>(*this, server());
    return *m_statusPopover;
}

void GardenEditHost::showStatusPopover(BuildingView* view, View* viewToAdd, int status, int reputation, int upgradable)
{
    BuildingStatusController& popover = statusPopover();
    popover.viewToAdd = viewToAdd;
    // The status is set before the popover opens, since the object may still carry the last
    // building's. Reputation goes in as text: 40 becomes "40".
    popover.initializeBuildingStatus(status, std::to_string(reputation), upgradable);
    popover.showPopoverinView(view);
}

void GardenEditHost::showWonderStatusPopover(
    BuildingView* view, View* viewToAdd, int neighbours, int required, int reputation)
{
    BuildingStatusController& popover = statusPopover();
    popover.viewToAdd = viewToAdd;
    // The same object as for plain buildings, filled with neighbour counts instead of a status;
    // this too has to come before showing.
    popover.initializeWonderStatusWith(neighbours, required, std::to_string(reputation));
    popover.showPopoverinView(view);
}

void GardenEditHost::hideStatusPopover()
{
    // Tests the member directly, because statusPopover() would create a popover just to hide it.
    if (m_statusPopover)
        m_statusPopover->hidePopUp();
}

} // namespace tessaly
