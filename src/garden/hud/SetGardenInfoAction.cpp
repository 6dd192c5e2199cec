#include "garden/hud/SetGardenInfoAction.h"

#include "amf/AmfOptions.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "garden/hud/IGardenBarsHost.h"
#include "server/ErrorVO.h"
#include "server/Logger/TraceLog.h"
#include "server/player/UserModel.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"

namespace tessaly {

namespace {

constexpr const char* kGardenInfoTexts = "SetGardenInfoAction";

std::string errorMessageOf(const Value& reply)
{
    const Value* error = reply.find("errorVO");
    auto record = error ? ErrorVO::fromValue(*error) : nullptr;
    return record && record->errorMessage ? *record->errorMessage : std::string();
}

} // namespace

void SetGardenInfoAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "");
    sendServiceCall(kCommand,
        Value::array({ Value(stringValueOf(m_actionParameter[kGardenNameKey])),
            Value(stringValueOf(m_actionParameter[kAvatarIdKey])) }),
        kParserTypeRecords);
}

void SetGardenInfoAction::serviceCallSuccess(const Value& reply)
{
    TRACE_SCOPE(kTraceInfo, "");
    if (auto user = UserModel::shared()) {
        user->setProfile_pic_id(intValueOf(m_actionParameter[kAvatarIdKey]));
        user->setTheGardenName(stringValueOf(m_actionParameter[kGardenNameKey]));
    }
    NotificationCenter::defaultCenter().post(ViewManager::kActivateIsoLayer, this);
    auto host = IGardenBarsHost::installed();
    if (host && host->isTutorialMode())
        NotificationCenter::defaultCenter().post("TutorialStepNotification", nullptr,
            Value::dictionary({ { "TutorialStep", kSavedTutorialStep }, { "StepMode", 1 } }));
    success(reply); // may free this action
}

bool SetGardenInfoAction::serviceCallFailure(const Value& reply)
{
    TRACE_SCOPE(kTraceWarn, "");
    NotificationCenter::defaultCenter().post(ViewManager::kActivateIsoLayer, this);
    GenericPopUp::open({ Value::dictionary({ { "style", 0 }, { "title", BasePanel::panelText(1, kGardenInfoTexts) },
                             { "message", errorMessageOf(reply) },
                             { "button1Text", BasePanel::panelText(2, kGardenInfoTexts) }, { "popupSize", "small" } }),
        false });
    fail(reply); // may free this action
    // The server's message is shown: the gateway need not act on the record again.
    return true;
}

} // namespace tessaly
