#pragma once

#include "foundation/MemberList.h"
#include "foundation/SessionChain.h"

#include <memory>
#include <mutex>

namespace tessaly {

class IBuildingDrawerHost;
class IGardenBarsHost;
class ILevelUpgradeHost;
class ISOBottomHudController;
class ISOTopHudController;

// The garden's bars and hosts of one game session: the hosts that reach the rest of the game,
// given when the session is made, and the top and bottom bars, made when first asked for on the
// session's view manager. The objects' own accessors answer from the current session; a session
// ends with everything it holds, so a later game starts without them, as a new process does.
class GardenSession {
public:
    // What the game gives the garden's bars, drawer and upgrades.
    struct Parts {
        std::shared_ptr<IGardenBarsHost> barsHost;
        std::shared_ptr<IBuildingDrawerHost> buildingDrawerHost;
        std::shared_ptr<ILevelUpgradeHost> levelUpgradeHost;

        void listMembers(MemberList& list) const
        {
            list.required("barsHost", barsHost);
            list.required("buildingDrawerHost", buildingDrawerHost);
            list.required("levelUpgradeHost", levelUpgradeHost);
        }
    };

    // Becomes the current session until it ends.
    explicit GardenSession(Parts parts);
    ~GardenSession();
    GardenSession(const GardenSession&) = delete;
    GardenSession& operator=(const GardenSession&) = delete;

    // The session of the running game; without one (a tool, a test of one class), a bare one
    // made on first ask, with no hosts.
    static GardenSession& current();

    Parts& parts() { return m_parts; }

    // The bars; made on first ask by their own accessors (a background start-up job may ask too).
    struct Bars {
        std::mutex lock;
        std::shared_ptr<ISOTopHudController> top;
        std::shared_ptr<ISOBottomHudController> bottom;
    };
    Bars& bars() { return m_bars; }

    // Each bar leaves the screen as it is let go.
    static void release(std::shared_ptr<ISOTopHudController>& top);
    static void release(std::shared_ptr<ISOBottomHudController>& bottom);

private:
    GardenSession() = default;

    Parts m_parts;
    Bars m_bars;
    // The sessions of this kind made before this one, current again as it ends.
    SessionChain<GardenSession> m_chain;
};

} // namespace tessaly
