#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// The signed query that every game-server call carries (built by the application shell, which
// the gateway cannot link): the gateway address followed by "?" and the signed parameters.
class IServerParametersSource {
public:
    virtual ~IServerParametersSource() = default;
    virtual std::string getParametersURL(std::string_view gatewayURL) = 0;
};

} // namespace tessaly
