#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessaly {

// The engine's callback object: plain classes receive stream results, key notices and timed
// triggers through one of these. The order of the operations is fixed (the game's tables list
// them by slot): destructor, stream result, key notice, trigger.
class cppCallback {
public:
    virtual ~cppCallback() = default;

    // A stream result: success carries the resource's bytes and size, failure no bytes and 0.
    virtual void call(const std::string& resourceId, const std::uint8_t* bytes, std::size_t size) = 0;
    // A notice about one key (the art cache tells listeners that a key's art was updated).
    virtual void call(const std::string& key) = 0;
    // A plain trigger (an animation-queue entry falling due).
    virtual void call() = 0;
};

} // namespace tessaly
