#pragma once

#include "garden/world/ConstructionGamePlay.h"

#include <memory>

namespace tessaly {

class ServerSession;
class IConstructionHost;

// A wonder's art: the construction site until it is finished, its own art afterwards. It has no
// countdown; the edit-mode state machine finishes it once the server has.
class WonderGamePlayController : public ConstructionGamePlay {
public:
    explicit WonderGamePlayController(
        std::shared_ptr<IConstructionHost> host, std::weak_ptr<ServerSession> server = {});

    void initialize() override;
    void tick() override { }
    void setStateOfBuilding(int state) override;
};

} // namespace tessaly
