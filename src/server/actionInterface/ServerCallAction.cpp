/*
 * Sends a server command for an action and, unless a subclass overrides the handlers, ends the
 * action with the reply.
 */
#include "server/actionInterface/ServerCallAction.h"

#include "server/Backend/DataManager.h"

#include <memory>

namespace tessaly {

void ServerCallAction::serviceCallSuccess(const Value& reply)
{
    success(reply);
}

bool ServerCallAction::serviceCallFailure(const Value& reply)
{
    return fail(reply);
}

void ServerCallAction::sendServiceCall(std::string_view command, Value arguments, std::int32_t parserType)
{
    auto self = std::static_pointer_cast<ServerCallAction>(shared_from_this());
    successCallback = objcCallback::make<ServerCallAction>(self, &ServerCallAction::serviceCallSuccess);
    failureCallback = objcCallback::make<ServerCallAction>(self, &ServerCallAction::serviceCallFailure);
    // The data manager gets the addresses of records inside this action, so both are filled first;
    // a second send overwrites them.
    DataManager::getSharedInstance()->send(
        command, parserType, &successCallback, &failureCallback, std::move(arguments));
}

} // namespace tessaly
