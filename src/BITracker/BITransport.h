#pragma once

#include <string>

namespace tessaly {

// How a studio-feed address is requested. The log manager only hands addresses over; answers
// are never used, so there is nothing to hand back.
class BITransport {
public:
    virtual ~BITransport() = default;
    // An HTTP GET of `url`; synchronous: return only once the server answered or the request failed.
    virtual void send(const std::string& url, bool synchronous) = 0;
};

} // namespace tessaly
