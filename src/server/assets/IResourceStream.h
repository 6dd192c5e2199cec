#pragma once

#include "server/assets/cppCallback.h"

#include <string>

namespace tessaly {

// What the art cache and the audio manager need of the resource stream manager: ask for a key
// with a pair of callbacks, and withdraw the pair. Results arrive later, from the manager's pump,
// never inside stream().
class IResourceStream {
public:
    // Priority classes of a request.
    static constexpr int kClassNow = 1;
    static constexpr int kClassNormal = 2;
    static constexpr int kClassBackground = 3;

    virtual ~IResourceStream() = default;

    // Always true. The callbacks are not owned and must outlive the request or be withdrawn.
    virtual bool stream(const std::string& resourceKey, int classification, bool skipVersioning, cppCallback* success,
        cppCallback* failure)
        = 0;
    // Withdraws a callback pair from the key; a pair that is not registered changes nothing.
    virtual void unregisterForUpdates(const std::string& resourceKey, cppCallback* success, cppCallback* failure) = 0;
    // Forgets a key whose load failed for good, so its next request loads it afresh with a new
    // set of tries; a key that is loading, loaded or unknown is left alone.
    virtual void forgetFailure(const std::string& resourceKey) = 0;
};

} // namespace tessaly
