/*
 * Turns one quest command into a service call and the reply into the action's outcome. execute
 * builds the positional arguments and sends them; the answer comes back through serviceCallSuccess
 * or serviceCallFailure, which end the action through success or fail.
 */
#include "quests/QuestCallAction.h"

#include "foundation/StringUtils.h"
#include "server/Backend/IPopupPresenter.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerServices.h"
#include "server/ServerSession.h"
#include "server/player/UserModel.h"

namespace tessaly {

QuestCallAction::QuestCallAction(std::string command, std::vector<std::string> parameterKeys, bool fatalOnFailure)
    : m_command(std::move(command))
    , m_parameterKeys(std::move(parameterKeys))
    , m_fatalOnFailure(fatalOnFailure)
{
}

void QuestCallAction::execute()
{
    auto user = server().user();
    // Without a user, or a user id, an empty string still takes the first place, so the parameters
    // after it keep their positions.
    Value arguments = Value::array({ Value(user ? user->userId().value_or("") : std::string()) });
    for (const std::string& key : m_parameterKeys)
        arguments.append(Value(stringValueOf(m_actionParameter[key])));
    TRACE_SCOPE(kTraceInfo, "{}", m_command);
    sendServiceCall(m_command, std::move(arguments));
}

void QuestCallAction::serviceCallSuccess(const Value& reply)
{
    // The quest id comes from the action's own parameters, not from the reply, so the receiver
    // knows which quest was collected.
    if (m_command == kCollectCommand)
        success(Value::dictionary({ { "questId", m_actionParameter["questId"] } }));
    else
        success(reply);
}

} // namespace tessaly

namespace tessaly {

bool QuestCallAction::serviceCallFailure(const Value& reply)
{
    TRACE_LINE(kTraceErr, "{} failed", m_command);
    const bool fatal = m_fatalOnFailure;
    // fail() may free this action: only locals are used after it.
    const bool handled = fail(reply);
    if (!fatal)
        return handled;
    if (const auto& popups = server().serverServices().popups)
        popups->showLoadingFailedPopUp();
    return true;
}

} // namespace tessaly
