#pragma once

#include <cstdint>
#include <vector>

namespace tessaly {

// The asset pipeline's side of a content download: told the bytes, or that the load failed
// (and whether because it was cancelled).
class IResourceLoadDescriptor {
public:
    virtual ~IResourceLoadDescriptor() = default;
    virtual void onLoadSuccess(std::vector<std::uint8_t> bytes) = 0;
    virtual void onLoadFailure(bool cancelled) = 0;
};

} // namespace tessaly
