#pragma once

#include "BITracker/BITransport.h"

namespace tessaly {

// The studio feed over the platform's URL loading: asynchronous requests on the main run loop,
// the synchronous one (the termination event) as a blocking fetch.
class UrlBITransport : public BITransport {
public:
    void send(const std::string& url, bool synchronous) override;

    // A blocking send holds the main thread; a silent server must not hold it for long.
    static constexpr double kSynchronousTimeoutSeconds = 10;
};

} // namespace tessaly
