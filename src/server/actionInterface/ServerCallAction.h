#pragma once

#include "amf/AmfOptions.h"
#include "server/actionInterface/Action.h"
#include "server/actionInterface/objcCallback.h"

#include <cstdint>
#include <string_view>

namespace tessaly {

// The base of actions that send one server command: sendServiceCall() points the success and
// failure records at serviceCallSuccess / serviceCallFailure and hands the command to the data
// manager. By default a success ends the action with the reply, and a failure ends it with the
// reply and answers the delegate's verdict; subclasses read their records and update models.
class ServerCallAction : public Action {
public:
    virtual void serviceCallSuccess(const Value& reply);
    // Whether the failure is handled; when NO the data manager acts on the error record.
    virtual bool serviceCallFailure(const Value& reply);

protected:
    void sendServiceCall(std::string_view command, Value arguments, std::int32_t parserType = kParserTypeRecords);

    objcCallback successCallback;
    objcCallback failureCallback;
};

} // namespace tessaly
