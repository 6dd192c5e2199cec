/*
 * Carries out the garden's material requests and keeps what must survive between a request and its
 * answer. Each request is started on the session's action manager under its own action id, and the
 * two execution callbacks sort the answers by that id. They update the game model, post
 * notifications or open popups. The actions get a weak pointer to this object, so it must be owned
 * by a shared_ptr. A failed material load is remembered and tried again when the application
 * returns to the foreground.
 */
#include "garden/hud/MaterialManager.h"

#include "foundation/StringUtils.h"
#include "garden/hud/GardenSession.h"
#include "garden/hud/MaterialActions.h"
#include "garden/world/ModeManager.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/texts/UITextManager.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "server/vo/RecordFields.h"
#include "server/vo/UpgradeRequirementVO.h"
#include "shell/ViewManager.h"
#include "window/Application.h"

namespace tessaly {

std::shared_ptr<IMaterialStartup> IMaterialStartup::sharedInstance()
{
    return MaterialManager::sharedInstance();
}

std::shared_ptr<MaterialManager> MaterialManager::sharedInstance()
{
    return GardenSession::materialManager();
}

MaterialManager::MaterialManager(std::weak_ptr<ViewManager> views, std::weak_ptr<ServerSession> server)
    : m_views(std::move(views))
    , m_server(std::move(server))
{
    m_foreground = NotificationCenter::defaultCenter().observe(
        Application::WillEnterForegroundNotification, nullptr, [this](const Notification&) {
            // Does nothing unless the last load failed; a successful load clears the flag.
            if (m_materialsMissing)
                loadMaterials();
        });
}

MaterialManager::~MaterialManager() = default;

ServerSession& MaterialManager::server() const
{
    return ServerSession::of(m_server);
}

void MaterialManager::getAllMaterials(StartupDone done)
{
    // The flag and the callback are stored before the load starts, so that even a load that fails
    // at once finds them and lets the start-up go on.
    m_startupLoad = true;
    m_startupDone = std::move(done);
    loadMaterials();
}

void MaterialManager::endStartupLoad()
{
    // Only the start-up's own load moves the start-up on; a later retry ends quietly.
    if (!m_startupLoad)
        return;
    // Cleared before reporting, so a call that comes back here during the report does nothing.
    m_startupLoad = false;
    StartupDone::reportOnce(m_startupDone);
}

void MaterialManager::loadMaterials()
{
    TRACE_SCOPE(kTraceInfo, "retry={}", m_materialsMissing);
    server().actions()->execute<GetMaterialsAction>(kGetMaterialsActionId, weak_from_this());
}

// True means only that the inventory request was started. The popup opens when its answer arrives,
// so that it shows current material counts.
bool MaterialManager::showUpgradeBuildingPopUp(
    std::shared_ptr<MuseumDecorationVO> building, std::shared_ptr<DecorationVO> decoration)
{
    if (!building || !decoration) {
        TRACE_LINE(kTraceWarn, "no building to upgrade");
        return false;
    }
    // is_upgradable is read as the number of the last stage. With "3", a building at stage 3 is
    // refused and one at stage 2 goes on. A missing value becomes 0, which the test for at least 1
    // keeps from matching a building at stage 0.
    const std::int32_t last = intValueOf(Value(decoration->is_upgradable.value_or("0")));
    if (last >= 1 && last == building->cur_stage) {
        TRACE_LINE(kTraceInfo, "mdid {} is at its last stage {}", building->mdid, last);
        return false;
    }
    // Posted only after both refusals, since a refused call gets no answer to undo it. The success
    // and failure branches for this request each post the matching kActivateIsoLayer.
    NotificationCenter::defaultCenter().post(ViewManager::kInactivateIsoLayer, this);
    // Kept because the popup needs the pair and it is not sent with the request.
    m_currentMuseumDecoration = std::move(building);
    m_currentDecoration = std::move(decoration);
    server().actions()->execute<GetNonPlaceableInventoryAction>(kGetInventoryActionId, weak_from_this());
    return true;
}

void MaterialManager::sendMaterialGifts(const Value& materialDids, const Value& userIds)
{
    server().actions()->execute<SendMaterialRequestAction>(
        kSendMaterialRequestActionId, weak_from_this(), { .gifts = materialDids, .neighbours = userIds });
}

void MaterialManager::materialsLoaded(const Value& reply)
{
    // Any successful reply ends the retries, even one without a dataVO. Empty lists leave the game
    // model as it was.
    m_materialsMissing = false;
    const Value& data = reply["dataVO"];
    if (!data.isNullish()) {
        auto requirements = recordsOf<UpgradeRequirementVO>(data["upgrade_reqs"]);
        auto definitions = recordsOf<DecorationVO>(data["decoration_definitions"]);
        auto game = server().model<GameModel>();
        // The askable materials are picked from the definitions, so those go in first.
        if (game && !definitions.empty())
            game->setDecorationDictionary(definitions);
        if (game && !requirements.empty())
            game->initializeDecorationUpgradeRequirements(requirements);
    }
    endStartupLoad();
}

void MaterialManager::materialRequestAnswered(const Value& reply)
{
    const Value& payload = reply["payload"];
    // One branch is a temporary, so the result is a temporary too; the const reference keeps it
    // alive to the end of the method.
    const Value& asked = payload.isKeyed() ? payload["already_requested"] : Value();
    if (asked.isArray()) {
        for (const Value& id : asked.items()) {
            const std::string text = stringValueOf(id);
            // The map serves as a set, with the id as both key and value, so an id that is
            // reported again adds nothing.
            m_alreadyRequested[text] = text;
        }
    }
    // Must come after the ids are recorded and before the flag is set. The popup builds its
    // neighbour grid from the record during this post, and takes a flag that is still false as the
    // sign of the probe.
    NotificationCenter::defaultCenter().post(
        kMaterialGiftSent, nullptr, Value::dictionary({ { "is_success", true }, { "response_object", reply } }));
    if (!m_isNeighborlistForMaterialRequested) {
        // The request popup's first, probing request: no confirmation.
        m_isNeighborlistForMaterialRequested = true;
        return;
    }
    auto text = [](const char* key) { return UITextManager::getUITextByKey(key, kGiftTextsClass).value_or(key); };
    if (auto views = m_views.lock())
        views->showPopup(names::kGiftSentPopup, nullptr,
            Value::dictionary({ { "title", text("giftSentPopupHeader") }, { "desc", text("giftSentPopupDesc") } }));
}

void MaterialManager::executionCompletedWithActionId(int actionId, const Value& object)
{
    switch (actionId) {
    case kGetMaterialsActionId: materialsLoaded(object); break;
    case kGetInventoryActionId: {
        Value data = Value::dictionary({
            { kMuseumDecorationKey,
                Value::object(MuseumDecorationVO::kClassName, Dictionary {}, m_currentMuseumDecoration) },
            { kDecorationKey, Value::object(ModeManager::kDecorationClass, Dictionary {}, m_currentDecoration) },
        });
        // The layer is switched on again before the popup is asked for, so it comes back even when
        // the view manager is gone.
        NotificationCenter::defaultCenter().post(ViewManager::kActivateIsoLayer, this);
        if (auto views = m_views.lock())
            views->showPopup(UpgradeBuildingPopUp::kClassName, nullptr, data);
        break;
    }
    case kSendMaterialRequestActionId: materialRequestAnswered(object); break;
    default: break;
    }
}

bool MaterialManager::executionFailedWithActionId(int actionId, const Value& object)
{
    switch (actionId) {
    case kGetMaterialsActionId:
        // The game runs without upgrades rather than wait on a load it can do without.
        TRACE_LINE(kTraceErr, "upgrade materials not loaded; asked again on the next return to the foreground");
        // Set before the start-up is told to go on, so the next return to the foreground starts
        // another load.
        m_materialsMissing = true;
        endStartupLoad();
        break;
    // No popup opens here; the layer switched off by showUpgradeBuildingPopUp is only switched on
    // again.
    case kGetInventoryActionId: NotificationCenter::defaultCenter().post(ViewManager::kActivateIsoLayer, this); break;
    // The flag for the neighbour list is left alone, so after a failed probe the next opening of
    // the popup sends a new one.
    case kSendMaterialRequestActionId:
        NotificationCenter::defaultCenter().post(
            kMaterialGiftSent, nullptr, Value::dictionary({ { "is_success", false }, { "response_object", object } }));
        break;
    default: break;
    }
    return true;
}

} // namespace tessaly
