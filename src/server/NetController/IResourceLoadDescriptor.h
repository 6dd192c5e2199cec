#pragma once

#include <cstdint>
#include <vector>

namespace tessaly {

// Why a content download or file read gave no resource.
enum class LoadFailure {
    Failed, // another try may go better
    Cancelled, // stopped on purpose: no more tries
    TimedOut, // the server kept it waiting: it is likely to keep the next try waiting too
    TooLarge, // the body passed the download cap: another try would bring the same
};

// The asset pipeline's side of a content download: told the bytes, or why the load failed.
class IResourceLoadDescriptor {
public:
    virtual ~IResourceLoadDescriptor() = default;
    virtual void onLoadSuccess(std::vector<std::uint8_t> bytes) = 0;
    virtual void onLoadFailure(LoadFailure why) = 0;
};

} // namespace tessaly
