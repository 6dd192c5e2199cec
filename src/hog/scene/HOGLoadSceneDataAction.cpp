/*
 * Loads a mission's scene in two steps, a server call for its record and then a fetch of its
 * item-text file. execute sends the command, serviceCallSuccess fills the scene model and starts
 * the fetch, and the two text callbacks end the action. Failures go through fail, and the popup is
 * tried only when fail returns false. m_itemTextKey is set just while the fetch is under way.
 */
#include "hog/scene/HOGLoadSceneDataAction.h"
#include "server/ServerSession.h"

#include "AssetManager/SceneArchive.h"
#include "foundation/ConsoleLog.h"
#include "hog/scene/SceneItemsVO.h"
#include "hog/scene/SceneModel.h"
#include "server/Backend/IPopupPresenter.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerServices.h"
#include "server/assets/IResourceStream.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/modelInterface/WorldLinks.h"

#include <fmt/format.h>

#include <cstdlib>

namespace tessaly {

namespace {
#ifdef TESSALY_DEVELOPER_BUILD
constexpr bool kCheatCommandBuilt = true;
#else
constexpr bool kCheatCommandBuilt = false;
#endif
} // namespace

// Both proxies call back into this object, which is why an unfinished fetch has to be unregistered
// in the destructor.
HOGLoadSceneDataAction::HOGLoadSceneDataAction()
    : m_textSuccess(this, &HOGLoadSceneDataAction::itemTextArrived)
    , m_textFailure(this, &HOGLoadSceneDataAction::itemTextFailed)
{
}

HOGLoadSceneDataAction::~HOGLoadSceneDataAction()
{
    if (m_stream && !m_itemTextKey.empty())
        m_stream->unregisterForUpdates(m_itemTextKey, &m_textSuccess, &m_textFailure);
}

bool HOGLoadSceneDataAction::cheatCommandBuilt()
{
    return kCheatCommandBuilt;
}

// The cheat switch outranks the mode, but only in a build that has the command. Otherwise blitz
// gets its own command and the other modes share the ordinary load.
const char* HOGLoadSceneDataAction::commandFor(bool sceneCheatEnabled, int gamePlayMode)
{
    if (sceneCheatEnabled && kCheatCommandBuilt)
        return kCheatCommand;
    return gamePlayMode == SceneItemsVO::kModeBlitz ? kBlitzCommand : kLoadCommand;
}

// The format puts no slash after the folder, so the folder has to bring it: "en/" and "park" give
// "xml/en/text_manager_items_park.xml".
std::string HOGLoadSceneDataAction::itemTextPath(const std::string& languageFolder, const std::string& sceneName)
{
    return fmt::format(kItemTextFormat, languageFolder, sceneName);
}

void HOGLoadSceneDataAction::execute()
{
    const Value& parameters = m_actionParameter;
    const Value mid = parameters["mid"];
    m_sceneName = parameters["sceneName"].isString() ? parameters["sceneName"].asString() : std::string();
    const Value userId = parameters["userId"];
    const Value& modeText = parameters["gamePlayMode"];
    // The mode may come as text, which is how HOGManager sends it, or as a number. Text that does
    // not start with a number, or a value of another kind, gives 0.
    const int mode = modeText.isString() ? std::atoi(modeText.asString().c_str())
                                         : (modeText.isNumber() ? static_cast<int>(modeText.asInt()) : 0);
    TRACE_SCOPE(kTraceInfo, "scene={}, mode={}", m_sceneName, mode);
    bool cheat = false;
    if (auto game = server().model<GameModel>())
        cheat = game->isSceneCheatEnabled;
    sendServiceCall(commandFor(cheat, mode), Value::dictionary({ { "uid", userId }, { "mid", mid } }));
}

void HOGLoadSceneDataAction::serviceCallSuccess(const Value& reply)
{
    TRACE_SCOPE(kTraceInfo, "scene={}", m_sceneName);
    auto record = recordFrom<SceneItemsVO>(reply["dataVO"]);
    auto model = server().model<SceneModel>();
    if (!record || !model) {
        showLoadingFailed("the reply carries no scene record");
        return;
    }
    // Filled before the fetch, because HOGManager reads the record from the model as soon as this
    // action succeeds.
    model->loadScene(*record);
    model->setSceneItemsVO(record);

    // The scene name comes from the server: it must name a file in the language folder and nothing else.
    if (!SceneArchive::isValidSceneName(m_sceneName)) {
        showLoadingFailed("the scene name cannot name an item-text file");
        return;
    }
    m_stream = worldLinksOf(server()).resourceStream;
    if (!m_stream) {
        showLoadingFailed("no resource stream to fetch the item texts");
        return;
    }
    // Set before the fetch starts, since the callbacks clear it; set afterwards, it would mark a
    // fetch as running that had already answered during the call.
    m_itemTextKey = itemTextPath(ProgramSettings::languageFolder(), m_sceneName);
    m_stream->stream(m_itemTextKey, IResourceStream::kClassNormal, false, &m_textSuccess, &m_textFailure);
}

bool HOGLoadSceneDataAction::serviceCallFailure(const Value& reply)
{
    TRACE_SCOPE(kTraceErr, "scene={}", m_sceneName);
    ConsoleLog::error("callback working ... failure " + reply["errorVO"].describe());
    // The popup says only that loading failed; the trace says which scene.
    TRACE(kTraceErr, "scene {}: loading failed: the server answered an error", m_sceneName);
    // fail() may free this action; only program-wide services are used after it.
    if (!fail(reply)) {
        if (const auto& popups = server().serverServices().popups)
            popups->showLoadingFailedPopUp();
        else
            ConsoleLog::error("the scene record failed to load and no popup can say so");
    }
    return true;
}

void HOGLoadSceneDataAction::itemTextArrived(const std::string& resourceId, const std::uint8_t*, std::size_t size)
{
    TRACE_SCOPE(kTraceInfo, "{} ({} bytes)", resourceId, size);
    // Cleared before success ends the action, so the destructor finds nothing left to unregister.
    m_itemTextKey.clear();
    // The texts the scene shows come from the text store's own copy; this fetch only gates the load.
    success(Value());
}

void HOGLoadSceneDataAction::itemTextFailed(const std::string& resourceId, const std::uint8_t*, std::size_t)
{
    m_itemTextKey.clear();
    showLoadingFailed(("the item texts did not arrive: " + resourceId).c_str());
}

void HOGLoadSceneDataAction::showLoadingFailed(const char* why)
{
    TRACE_LINE(kTraceErr, "scene {}: loading failed: {}", m_sceneName, why);
    // A local copy, so the console line after fail reads nothing that belongs to the action.
    const std::string reason(why);
    // The caller may claim the failure (a resumed scene is given up with its own notice).
    // fail() may free this action; only program-wide services are used after it.
    if (fail(Value::dictionary({ { "reason", Value(reason) } })))
        return;
    if (const auto& popups = server().serverServices().popups)
        popups->showLoadingFailedPopUp();
    else
        ConsoleLog::error("the scene failed to load and no popup can say so: " + reason);
}

} // namespace tessaly
