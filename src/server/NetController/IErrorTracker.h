#pragma once

#include <string>

namespace tessaly {

// The analytics error report of the tracker wrapper.
class IErrorTracker {
public:
    virtual ~IErrorTracker() = default;
    virtual void trackErrorFor(const std::string& error, const std::string& context, const std::string& message) = 0;
};

} // namespace tessaly
