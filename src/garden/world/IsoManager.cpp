/*
 * Builds the player's garden into the world and keeps, for each piece, the last layout the server
 * is known to hold. A build clears the world, sizes the grid, creates a building for every piece
 * that can be shown and then starts the fence load. Edits gather in m_batch until
 * callMuseumDecorate() sends copies of them through a relay listed in m_waiting. The relay's
 * outcome then confirms the sent layout, rolls the pieces back to the confirmed one, or, when the
 * outcome is unknown, has the garden read again. Action completions arrive in
 * executionCompletedWithActionId().
 */
#include "garden/world/IsoManager.h"

#include "bldManager/BldManager.h"
#include "foundation/Bundle.h"
#include "foundation/StringUtils.h"
#include "garden/hud/GardenSession.h"
#include "garden/world/BuildUserGarden.h"
#include "garden/world/FinishedPieceController.h"
#include "garden/world/GardenReloadAction.h"
#include "garden/world/HOGMuseumDecorateDataAction.h"
#include "garden/world/LayoutCallRelay.h"
#include "garden/world/LoadGateandFence.h"
#include "garden/world/RoadManager.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingArtDescription.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/grid/GridControllerManager.h"
#include "server/ErrorVO.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MuseumDecorationVO.h"

#include <algorithm>
#include <cstdlib>

namespace tessaly {

namespace {

constexpr std::int32_t kBuildingType = 1;
constexpr std::int32_t kPathType = 2;
constexpr int kNormalArtPriority = 2;

// The did is held as text; text that does not start with a number gives 0.
std::int32_t didOf(const MuseumDecorationVO& piece)
{
    return static_cast<std::int32_t>(std::strtol(piece.didText().c_str(), nullptr, 10));
}

std::int32_t didOf(const DecorationVO& definition)
{
    return definition.did ? static_cast<std::int32_t>(std::strtol(definition.did->c_str(), nullptr, 10)) : 0;
}

// An unset hook is skipped, since calling an empty std::function throws.
template <class T> void call(const std::function<T>& hook, auto&&... args)
{
    if (hook)
        hook(std::forward<decltype(args)>(args)...);
}

} // namespace

std::shared_ptr<IGardenStartup> IGardenStartup::sharedInstance()
{
    return IsoManager::sharedInstance();
}

IsoManager::IsoManager(std::weak_ptr<ServerSession> server)
    : m_server(std::move(server))
{
}

ServerSession& IsoManager::server() const
{
    return ServerSession::of(m_server);
}

IsoManager::~IsoManager()
{
    removeFence();
}

void IsoManager::removeFence()
{
    // The loop moves the pieces out of the list, so it is cleared afterwards and a second call
    // finds nothing to remove.
    for (auto& piece : m_fence) {
        if (m_fenceWorld)
            m_fenceWorld->removeFakeBuilding(std::move(piece));
    }
    m_fence.clear();
}

std::shared_ptr<IsoManager> IsoManager::sharedInstance()
{
    return GardenSession::builder();
}

World* IsoManager::world() const
{
    // A set hook decides alone: if it returns null, the shared world is not tried, and callers
    // take null as nothing to build into.
    if (m_hooks.world)
        return m_hooks.world();
    // Without a drawing world (no GL view) there is nothing to build into.
    World& shared = World::sharedInstance();
    return shared.getMainView() ? &shared : nullptr;
}

bool IsoManager::inTutorial() const
{
    if (m_hooks.isTutorialMode && m_hooks.isTutorialMode())
        return true;
    // Before the game starts the controller's flag is not set yet: the player's stage tells.
    auto user = server().user();
    auto game = server().model<GameModel>();
    // With a maxTutorialStage of 10, stage 9 is still in the tutorial and stage 10 is not. A
    // missing player, game model or rule set counts as not in the tutorial.
    return user && game && game->gameRules && user->tutorialStage() < game->gameRules->maxTutorialStage;
}

// Frames the garden only when the grid size differs from the size framed last, so a rebuild at the
// same size leaves the view alone. In the tutorial it returns before storing the size, so the
// first build after the tutorial still frames it.
void IsoManager::frameNewGardenSize(World& target)
{
    GridControllerManager* grid = target.gridControllerManager();
    if (!grid || (grid->width() == m_framedWidth && grid->height() == m_framedHeight) || inTutorial())
        return;
    m_framedWidth = grid->width();
    m_framedHeight = grid->height();
    target.frameGarden();
}

// The hook overrides the bundle's switch. A missing bundle or key reads as off, and
// buildUserGardenWith() then creates no pieces.
bool IsoManager::isMainApp() const
{
    if (m_hooks.mainApp)
        return m_hooks.mainApp();
    auto bundle = Bundle::mainBundle();
    const Value* on = bundle ? bundle->objectForInfoDictionaryKey(GardenGestures::kMainAppKey) : nullptr;
    return on && boolValueOf(*on);
}

void IsoManager::showUserBuilding()
{
    TRACE_SCOPE(kTraceInfo, "");
    auto user = server().user();
    auto game = server().model<GameModel>();
    if (!user || !game) {
        TRACE(kTraceWarn, "no player or game model: the garden stays as it is");
        return;
    }
    // Must come before the build is started, so that a layout call failing later has a confirmed
    // layout to return to.
    confirmFromModel(*user);
    // An absent list becomes an empty one, so the build still runs instead of stopping here.
    const BuildUserGarden::Placed placed = user->museumDecorations().value_or(BuildUserGarden::Placed {});
    const BuildUserGarden::Definitions definitions
        = game->decorationDefinitionDictionary().value_or(BuildUserGarden::Definitions {});
    server().actions()->execute<BuildUserGarden>(
        kBuildUserGardenId, weak_from_this(), { .placed = placed, .definitions = definitions });
}

void IsoManager::buildUserGardenWith(const Value& data, const std::shared_ptr<DecorationVO>& expansion)
{
    TRACE_SCOPE(kTraceInfo, "");
    const bool mainApp = isMainApp();
    const Value& placedList = data[names::kBuildUserGardenPiecesKey];
    const Value& definitions = data[names::kBuildUserGardenDefinitionsKey];
    World* target = world();
    if (!target) {
        TRACE(kTraceWarn, "no world: nothing to build into");
        return;
    }
    // The roads are the garden session's (a test's builder session may hold none of its own).
    RoadManager::sharedInstance()->attach(target);
    call(m_hooks.resetForNeighborVisiting);
    call(m_hooks.showAllUpgradeTooltips, true);
    target->removeAllBuilding();
    if (BldManager* art = target->bldManager()) {
        art->shrinkCollisionImageCache(0);
        art->shrinkTextureCache(0);
        art->shrinkBLDCache(0);
    }
    call(m_hooks.removeModeSelector);
    // The grid must have its size before the pieces are placed, because the footprint and
    // occupancy checks below read it. An expansion passed in sets the size directly; without one
    // it comes from the expansions among the placed pieces.
    if (expansion)
        target->updateGrid(expansion->m_width, expansion->m_height);
    else
        updateCurrentGridDataWithDefinition(definitions, placedList);
    frameNewGardenSize(*target);

    m_shown = 0;
    auto game = server().model<GameModel>();
    GridControllerManager* grid = target->gridControllerManager();
    const int gridWidth = grid ? grid->width() : 0;
    const int gridHeight = grid ? grid->height() : 0;
    int index = 0;
    // Outside the main app the loop runs over an empty list, so only the grid, the camera and the
    // fence are set up. The index also counts skipped pieces, which keeps the logged numbers in
    // step with the list.
    for (const auto& piece : mainApp ? BuildUserGarden::placedFrom(placedList) : BuildUserGarden::Placed {}) {
        const int at = index++;
        auto definition = game ? game->getDecorationWithDid(didOf(*piece)) : nullptr;
        if (!definition) {
            // A piece the definitions do not know cannot be drawn or sized; its record stays.
            TRACE(kTraceWarn, "[{}] mdid={} did={}: no definition, skipped", at, piece->mdid, piece->didText());
            continue;
        }
        const std::string kind = definition->kind.value_or("");
        TRACE(kTraceInfo, "[{}] type={}, name={}, uid={}, m_x={}, m_z={}, in_use={}", at, kind,
            definition->name.value_or(""), stringValueOf(piece->uid), piece->m_x, piece->m_z, piece->in_use);
        if (kind == DecorationVO::kKindExpansion)
            continue; // sizes the garden, never drawn
        // The footprint is taken as rotated. On a grid 10 wide, a piece 2 wide fits at x = 8 (8 +
        // 2 = 10) and is skipped at x = 9. Without a grid both limits are 0, so any piece with a
        // positive size is skipped.
        const int width = definition->getWidth(piece->b_rotation);
        const int height = definition->getHeight(piece->b_rotation);
        if (piece->m_x < 0 || piece->m_z < 0 || piece->m_x + width > gridWidth || piece->m_z + height > gridHeight) {
            TRACE(kTraceWarn, "[{}] mdid={} at ({}, {}): footprint leaves the {} x {} grid, skipped", at, piece->mdid,
                piece->m_x, piece->m_z, gridWidth, gridHeight);
            continue;
        }
        // The cell's y carries the garden's z axis. Only this one cell is tested for occupancy,
        // not the whole footprint, and a piece passed over here keeps its record.
        const Vector2 cell = target->translateToWorld(piece->m_x, piece->m_z);
        if (grid && grid->isOccupied(int(cell.x), int(cell.y)))
            continue;
        const bool wonder = kind == DecorationVO::kKindWonder;
        // Without the hook every piece, wonders included, gets a FinishedPieceController.
        std::shared_ptr<IBuildingGamePlayController> controller = m_hooks.makeController
            ? m_hooks.makeController(definition, piece, wonder)
            : std::make_shared<FinishedPieceController>();
        target->createBuilding(definition, piece, std::move(controller),
            kind == wireText(DecorationKind::Path) ? kPathType : kBuildingType);
        // Counts only the pieces that were handed to the world, not the skipped ones.
        ++m_shown;
    }
    target->updateCamera();
    server().actions()->execute<LoadGateandFence>(kLoadGateandFenceId, weak_from_this());
}

void IsoManager::updateCurrentGridDataWithDefinition(const Value& definitions, const Value& placed)
{
    const Value& expansions = definitions[DecorationVO::kKindExpansion];
    const auto pieces = BuildUserGarden::placedFrom(placed);
    int width = 0;
    int height = 0;
    bool owned = false;
    if (expansions.isArray()) {
        for (const Value& item : expansions.items()) {
            auto definition = item.recordAs<DecorationVO>();
            if (!definition)
                continue;
            for (const auto& piece : pieces) {
                if (didOf(*piece) != didOf(*definition))
                    continue;
                owned = true;
                // Each side takes its own maximum: owned expansions of 20 x 30 and 25 x 25 give a
                // grid of 25 x 30. When no expansion is owned, the grid keeps its current size.
                width = std::max(width, definition->m_width);
                height = std::max(height, definition->m_height);
            }
        }
    }
    World* target = world();
    if (owned && target)
        target->updateGrid(width, height);
}

void IsoManager::loadDecoration(const std::shared_ptr<DecorationVO>& definition)
{
    World* target = world();
    BldManager* art = target ? target->bldManager() : nullptr;
    if (!art || !definition)
        return;
    art->loadArt(BuildingArtDescription::forDefinition(definition), kNormalArtPriority, nullptr, false);
}

// Pieces are matched by mdid, not by pointer. Moving one again drops the older entry and appends
// the new one, so a piece is sent once, at the place of its latest move.
void IsoManager::handleRepositionObject(const std::shared_ptr<MuseumDecorationVO>& piece)
{
    if (!piece)
        return;
    auto& list = m_batch.repositioned;
    auto it
        = std::find_if(list.begin(), list.end(), [&](const auto& held) { return held && held->mdid == piece->mdid; });
    if (it != list.end())
        list.erase(it);
    list.push_back(piece);
}

void IsoManager::handleRemoveObject(const std::shared_ptr<MuseumDecorationVO>& piece)
{
    if (!piece)
        return;
    // The repositioned list is left alone, so one batch can hold a piece in both lists;
    // layoutCallSucceeded() decides which entry counts.
    auto& list = m_batch.removed;
    auto it
        = std::find_if(list.begin(), list.end(), [&](const auto& held) { return held && held->mdid == piece->mdid; });
    if (it != list.end())
        list.erase(it);
    list.push_back(piece);
}

void IsoManager::callMuseumDecorate(std::weak_ptr<ActionManagerDelegate> delegate)
{
    if (m_batch.isEmpty())
        return;
    // The call carries the pieces as they are now, also when it waits or is resent.
    auto sent = std::make_shared<MuseumConfigUpdateVO>();
    for (const auto& piece : m_batch.repositioned)
        sent->repositioned.push_back(std::make_shared<MuseumDecorationVO>(*piece));
    for (const auto& piece : m_batch.removed)
        sent->removed.push_back(std::make_shared<MuseumDecorationVO>(*piece));
    // Emptied before the call goes out, so edits made while it is under way start a new batch.
    m_batch.repositioned.clear();
    m_batch.removed.clear();

    auto relay = std::make_shared<LayoutCallRelay>(weak_from_this(), sent, std::move(delegate));
    // Listed before execute(), so a call that ends at once still finds its relay to drop. The list
    // stays in sending order, which carriedByLaterCall() depends on.
    m_waiting.push_back(relay);
    auto user = server().user();
    server().actions()->execute<HOGMuseumDecorateDataAction>(kMuseumDecorateId, relay,
        { .batch = BuildUserGarden::wrap(sent, MuseumConfigUpdateVO::kClassName),
            .userId = user ? user->userId() : std::nullopt });
}

// m_confirmed is sorted by mdid, and this returns the first entry that is not smaller. With 3, 7
// and 9 held, asking for 7 gives 7, asking for 8 gives 9 and asking for 10 gives the end, so
// callers must compare the mdid before using the entry.
std::vector<IsoManager::ConfirmedLayout>::iterator IsoManager::confirmedAt(std::int32_t mdid)
{
    return std::lower_bound(m_confirmed.begin(), m_confirmed.end(), mdid,
        [](const ConfirmedLayout& held, std::int32_t key) { return held.first < key; });
}

std::optional<IsoManager::Layout> IsoManager::confirmedLayout(std::int32_t mdid) const
{
    // The cast only lets the non-const search be shared; nothing is changed through it.
    auto it = const_cast<IsoManager*>(this)->confirmedAt(mdid);
    return it == m_confirmed.end() || it->first != mdid ? std::nullopt : std::optional<Layout>(it->second);
}

// A new entry goes in exactly where the search ended, which keeps the list sorted for the next
// binary search.
void IsoManager::confirm(std::int32_t mdid, const Layout& layout)
{
    auto it = confirmedAt(mdid);
    if (it != m_confirmed.end() && it->first == mdid)
        it->second = layout;
    else
        m_confirmed.insert(it, ConfirmedLayout { mdid, layout });
}

void IsoManager::confirmPlaced(const MuseumDecorationVO& piece)
{
    confirm(piece.mdid, Layout { true, piece.m_x, piece.m_z, piece.b_rotation });
}

void IsoManager::confirmStored(std::int32_t mdid)
{
    // The zeros are fillers: restore() reads the position and rotation only of a placed layout.
    confirm(mdid, Layout { false, 0, 0, 0 });
}

void IsoManager::forgetConfirmed(std::int32_t mdid)
{
    auto it = confirmedAt(mdid);
    if (it != m_confirmed.end() && it->first == mdid)
        m_confirmed.erase(it);
}

void IsoManager::confirmFromModel(const UserModel& user)
{
    // A piece still on its way to the server keeps what the server last said of it.
    auto waiting = [&](std::int32_t mdid) {
        return std::any_of(m_waiting.begin(), m_waiting.end(), [&](const auto& relay) { return relay->carries(mdid); });
    };
    if (const auto& placed = user.museumDecorations()) {
        for (const auto& piece : *placed)
            if (piece && !waiting(piece->mdid))
                confirmPlaced(*piece);
    }
    // Runs after the placed pieces, so an mdid found in both lists ends up confirmed as stored.
    if (auto stored = user.getAllInventoryData()) {
        for (const auto& piece : *stored)
            if (piece && !waiting(piece->mdid))
                confirmStored(piece->mdid);
    }
}

// The list may hold the last reference to the relay, so callers must not use it after this.
void IsoManager::dropRelay(const LayoutCallRelay& relay)
{
    std::erase_if(m_waiting, [&](const auto& held) { return held.get() == &relay; });
}

// Looks only behind the given relay: with calls A, B and C waiting, asking for B searches C alone.
// A relay no longer listed gives false.
bool IsoManager::carriedByLaterCall(const LayoutCallRelay& relay, std::int32_t mdid) const
{
    auto it = std::find_if(m_waiting.begin(), m_waiting.end(), [&](const auto& held) { return held.get() == &relay; });
    if (it == m_waiting.end())
        return false;
    return std::any_of(std::next(it), m_waiting.end(), [&](const auto& later) { return later->carries(mdid); });
}

void IsoManager::layoutCallSucceeded(LayoutCallRelay& relay)
{
    // Confirms the copies that were sent, not the live pieces, which the player may have moved
    // again since.
    for (const auto& piece : relay.sent().repositioned)
        confirmPlaced(*piece);
    for (const auto& piece : relay.sent().removed) {
        // Moved back out of the inventory by a later entry of the same call: placed wins.
        const bool placedAgain = std::any_of(relay.sent().repositioned.begin(), relay.sent().repositioned.end(),
            [&](const auto& moved) { return moved->mdid == piece->mdid; });
        if (!placedAgain)
            confirmStored(piece->mdid);
    }
    dropRelay(relay);
}

// Brings one piece back to the given layout, whichever list holds it now. A piece found in neither
// list is left out without an error.
void IsoManager::restore(UserModel& user, std::int32_t mdid, const Layout& layout)
{
    std::shared_ptr<MuseumDecorationVO> placed;
    if (const auto& list = user.museumDecorations()) {
        for (const auto& piece : *list)
            if (piece && piece->mdid == mdid)
                placed = piece;
    }
    std::shared_ptr<MuseumDecorationVO> stored;
    if (auto list = user.getAllInventoryData()) {
        for (const auto& piece : *list)
            if (piece && piece->mdid == mdid)
                stored = piece;
    }
    if (layout.placed) {
        auto piece = placed ? placed : stored;
        if (!piece)
            return;
        // The piece leaves the inventory before it joins the placed list, so the two lists do not
        // both hold it; the local pointer keeps it alive in between.
        if (!placed) {
            user.removeInventoryDataWithDid(piece->did, mdid);
            user.addToUserMuseumDecorationList(piece);
        }
        piece->m_x = layout.x;
        piece->m_z = layout.z;
        piece->b_rotation = layout.rotation;
    } else if (placed) {
        // The server last knew this piece as stored, so a placement made since then is undone by
        // moving it back to the inventory.
        user.moveToInventoryWithMdid(mdid);
    } else if (stored) {
        // A refused placement out of the inventory leaves the piece stored, without the cell it
        // was offered.
        stored->m_x = -1;
        stored->m_z = -1;
    }
}

// True only for the unconfirmed-write code. A failure without a readable errorVO counts as an
// ordinary refusal and leads to a rollback.
bool IsoManager::isUnknownOutcome(const Value& failure)
{
    const Value* error = failure.isKeyed() ? failure.find("errorVO") : nullptr;
    auto record = error ? ErrorVO::fromValue(*error) : nullptr;
    return record && record->errorCode == ErrorVO::kUnconfirmedWrite;
}

void IsoManager::reloadGardenFromServer()
{
    TRACE_LINE(kTraceInfo, "a write of unknown outcome: the garden is read again from the server");
    server().actions()->execute<GardenReloadAction>(kGardenReloadId, weak_from_this());
}

void IsoManager::layoutCallFailed(LayoutCallRelay& relay, const Value& failure)
{
    // The server may or may not have kept this write, so a rollback could contradict it. The relay
    // is dropped first, which lets the rebuild after the reload confirm its pieces from the model
    // again.
    if (isUnknownOutcome(failure)) {
        dropRelay(relay);
        reloadGardenFromServer();
        return;
    }
    TRACE_SCOPE(kTraceWarn, "the layout call failed: its pieces go back to the last confirmed layout");
    auto user = server().user();
    if (user) {
        // A piece can be in both sent lists; collecting the mdids first restores it once.
        std::vector<std::int32_t> mdids;
        for (const auto* list : { &relay.sent().repositioned, &relay.sent().removed })
            for (const auto& piece : *list)
                if (std::find(mdids.begin(), mdids.end(), piece->mdid) == mdids.end())
                    mdids.push_back(piece->mdid);
        for (std::int32_t mdid : mdids) {
            // The later call holds a newer position, which a rollback would overwrite. If this
            // call moved a piece to (3, 4) and a waiting one moves it to (6, 2), the piece stays
            // at (6, 2).
            if (carriedByLaterCall(relay, mdid))
                continue;
            // A piece with no confirmed layout has nothing to go back to and keeps its current
            // state.
            if (auto layout = confirmedLayout(mdid))
                restore(*user, mdid, *layout);
        }
    }
    // Dropped after the loop, because carriedByLaterCall() needs the relay's place in the list,
    // and before the rebuild, because confirmFromModel() skips the pieces of listed relays.
    dropRelay(relay);
    showUserBuilding();
}

void IsoManager::executionCompletedWithActionId(int actionId, const Value& object)
{
    (void)object;
    if (actionId == kBuildUserGardenId) {
        TRACE_LINE(kTraceInfo, "{}", kBuildComplete);
        // Without the hook the system counts as ready. Quests are refreshed later when it is not
        // ready, at once when it is, and not at all from here while the tutorial hook reports the
        // tutorial running.
        const bool ready = m_hooks.isSystemReady ? m_hooks.isSystemReady() : true;
        if (!ready)
            call(m_hooks.refreshQuestsLater);
        else if (!(m_hooks.isTutorialMode && m_hooks.isTutorialMode()))
            call(m_hooks.refreshQuests);
        call(m_hooks.setGardenOwnership, kOwnGarden);
        call(m_hooks.gardenSwitchCompleted);
        call(m_hooks.updateReputationGain);
    } else if (actionId == kLoadGateandFenceId) {
        TRACE_LINE(kTraceInfo, "{}", kFenceBuildComplete);
    } else if (actionId == kGardenReloadId) {
        // What the server keeps replaces every guess; a later layout call still on its way
        // keeps what it carries (see confirmFromModel).
        showUserBuilding();
    }
}

} // namespace tessaly
