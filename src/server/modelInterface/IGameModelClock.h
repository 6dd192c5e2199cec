#pragma once

#include <cstdint>

namespace tessaly {

// What the gateway writes into the game model (reached through the model registry under the
// name "GameModel"): the server's clock at start and with every successful reply.
class IGameModelClock {
public:
    virtual ~IGameModelClock() = default;
    // The meta data's "serverTime" (Unix seconds).
    virtual void setGameStartTime(std::int64_t serverSeconds) = 0;
    // The device's date when the meta data arrived (seconds since 1970).
    virtual void setGameStartTimeClient(double clientSeconds) = 0;
    // A successful reply's "serverTime".
    virtual void setM_currentServerTime(std::int64_t serverSeconds) = 0;
};

} // namespace tessaly
