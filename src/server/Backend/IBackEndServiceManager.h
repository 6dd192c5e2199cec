#pragma once

#include "foundation/Value.h"
#include "server/actionInterface/objcCallback.h"

#include <cstdint>

namespace tessaly {

// The network controller's reply handler: receives every reply of a command other than the
// meta data, with the calling action's success and failure records (null when none was given;
// the handler may drop their hold on the caller's delegate) and the call's parser type.
class IBackEndServiceManager {
public:
    virtual ~IBackEndServiceManager() = default;
    virtual void handleServiceReply(
        const Value& reply, objcCallback* onSuccess, objcCallback* onFailure, std::int32_t parserType)
    {
    }
};

} // namespace tessaly
