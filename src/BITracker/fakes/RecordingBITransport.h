#pragma once

#include "BITracker/BITransport.h"

#include <string>
#include <vector>

namespace tessaly {

// Keeps every studio-feed address instead of requesting it.
class RecordingBITransport : public BITransport {
public:
    struct Sent {
        std::string url;
        bool synchronous = false;
    };

    void send(const std::string& url, bool synchronous) override { sent.push_back({ url, synchronous }); }

    std::vector<Sent> sent;
};

} // namespace tessaly
