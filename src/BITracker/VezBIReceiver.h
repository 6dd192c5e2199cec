#pragma once

#include <string>

namespace tessaly {

// Hears the partner service's answers (and error texts) to a reporter's requests.
class VezBIReceiver {
public:
    virtual ~VezBIReceiver() = default;
    virtual void receivedData(const std::string& text) = 0;
};

} // namespace tessaly
