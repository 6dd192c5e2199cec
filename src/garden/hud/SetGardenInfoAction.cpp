/*
 * Saves the garden's name and the player's picture on the server and brings the local player in
 * line once the server agrees. The values travel in the action parameters: execute reads them to
 * build the call, and serviceCallSuccess reads them again to update the user. Both outcomes
 * reactivate the garden layer before they end the action.
 */
#include "garden/hud/SetGardenInfoAction.h"

#include "amf/AmfOptions.h"
#include "foundation/ConsoleLog.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "server/ErrorVO.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IGameScreens.h"
#include "server/player/UserModel.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

// Gives an empty string when the reply has no errorVO, when it cannot be read as one, or when it
// carries no message.
std::string errorMessageOf(const Value& reply)
{
    const Value* error = reply.find("errorVO");
    auto record = error ? ErrorVO::fromValue(*error) : nullptr;
    return record && record->errorMessage ? *record->errorMessage : std::string();
}

} // namespace

// Stores the values under the keys that execute and serviceCallSuccess look up, so the three must
// agree on them.
SetGardenInfoAction::SetGardenInfoAction(const Args& args)
{
    m_actionParameter = Value::dictionary({ { kGardenNameKey, args.gardenName }, { kAvatarIdKey, args.avatarId } });
}

void SetGardenInfoAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "");
    const std::string name = stringValueOf(m_actionParameter[kGardenNameKey]);
    const std::string avatar = stringValueOf(m_actionParameter[kAvatarIdKey]);
    ConsoleLog::debug(fmt::format("The parameters are : {} {}", name, avatar));
    TRACE(kTraceInfo, "service call user.setGardenInfo starting...param:gardenName={},avatarId={}", name, avatar);
    // The arguments go by position, name first and avatar second.
    sendServiceCall(kCommand, Value::array({ Value(name), Value(avatar) }), kParserTypeRecords);
}

void SetGardenInfoAction::serviceCallSuccess(const Value& reply)
{
    TRACE_SCOPE(kTraceInfo, "");
    TRACE(kTraceInfo, "user.setGardenInfo BE call loaded successfully, obj={}", static_cast<const void*>(this));
    // The player changes only after the server accepted the save. The picture id is sent as text
    // but kept as a number, so "7" is stored as 7.
    if (auto user = server().user()) {
        user->setProfile_pic_id(intValueOf(m_actionParameter[kAvatarIdKey]));
        user->setTheGardenName(stringValueOf(m_actionParameter[kGardenNameKey]));
    }
    NotificationCenter::defaultCenter().post(ViewManager::kActivateIsoLayer, this);
    // Whoever started the save, a success in the tutorial finishes its garden-name step.
    const auto& screens = server().game().screens;
    if (screens && screens->isTutorialMode())
        NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
            Value::dictionary({ { names::kTutorialStepKey, kSavedTutorialStep }, { names::kStepModeKey, 1 } }));
    success(reply); // may free this action
}

bool SetGardenInfoAction::serviceCallFailure(const Value& reply)
{
    TRACE_SCOPE(kTraceWarn, "");
    NotificationCenter::defaultCenter().post(ViewManager::kActivateIsoLayer, this);
    TRACE(kTraceWarn, "user.setGardenInfo BE call failed, obj={}", static_cast<const void*>(this));
    const Value data = Value::dictionary({ { "style", 0 },
        { "title", BasePanel::panelText(1, names::kSetGardenInfoAction) }, { "message", errorMessageOf(reply) },
        { "button1Text", BasePanel::panelText(2, names::kSetGardenInfoAction) }, { "popupSize", "small" } });
    // The popup is opened before fail, while the action and its reply can still be relied on.
    GenericPopUp::open({ data, false });
    TRACE(kTraceInfo, "data: {}", data.describe());
    fail(reply); // may free this action
    // The server's message is shown: the gateway need not act on the record again.
    return true;
}

} // namespace tessaly
