#pragma once

#include "foundation/FloorSession.h"
#include "foundation/MemberList.h"
#include "garden/world/GardenHooks.h"

#include <memory>
#include <mutex>

namespace tessaly {

class IBuildingDrawerHost;
class IGardenBarsHost;
class ILevelUpgradeHost;
class ISOBottomHudController;
class ISOTopHudController;
class IsoManager;
class MaterialManager;
class ModeManager;
class RoadManager;
class ServerSession;
class ViewManager;

// The garden's objects of one game session: the hosts that reach the rest of the game, given when
// the session is made; the garden builder, joined to the game by its hooks, and the roads it
// tiles, made with the session; the garden edit's mode machine while the edit stands; and the top
// and bottom bars, made when first asked for on the session's view manager. The objects' own
// accessors answer from the current session; a session ends with everything it holds, so a later
// game starts without them, as a new process does (the world stays, and the next builder builds
// it anew).
class GardenSession : public FloorSession<GardenSession> {
public:
    // What the game gives the garden's bars, drawer and upgrades.
    struct Parts {
        // The view manager the bars stand on (the shell's: it outlives this session).
        std::weak_ptr<ViewManager> views;
        // The game's server session, which the builder, the bars and the materials reach the
        // models and the actions through (the innermost open one without it).
        std::weak_ptr<ServerSession> server {};
        std::shared_ptr<IGardenBarsHost> barsHost;
        std::shared_ptr<IBuildingDrawerHost> buildingDrawerHost;
        std::shared_ptr<ILevelUpgradeHost> levelUpgradeHost;

        void listMembers(MemberList& list) const
        {
            list.required("views", views);
            list.required("server", server);
            list.required("barsHost", barsHost);
            list.required("buildingDrawerHost", buildingDrawerHost);
            list.required("levelUpgradeHost", levelUpgradeHost);
            // Handed to the builder as the session is made; its own list is checked there.
            list.optional("builderHooks", builderHooks);
        }
        // The garden builder's neighbours outside the garden.
        GardenHooks builderHooks;
    };

    // The garden builder, the roads and the edit's mode machine.
    struct Builder {
        std::shared_ptr<IsoManager> iso {};
        std::shared_ptr<RoadManager> roads {};
        std::shared_ptr<ModeManager> modes {};
    };

    // Makes the builder with its hooks and the roads, and becomes the current session until it ends.
    explicit GardenSession(Parts parts);
    // A session holding only a builder's objects (a test of the builder): the bars and the hosts
    // stay the outer session's, and each builder object it does not hold too.
    explicit GardenSession(Builder builder);
    ~GardenSession();

    // open(): the session of the running game; sessions holding only a builder's objects are passed
    // over. The builder's objects of the innermost session holding each; with none, a standalone
    // session's builder and roads, made on first ask (a tool, a test of one class); no mode machine.
    static std::shared_ptr<IsoManager> builder();
    static std::shared_ptr<RoadManager> roads();
    static std::shared_ptr<ModeManager> modes();
    // The garden edit's machine joins the current session as the edit stands, and leaves it (when it
    // is still the one held) as the edit ends.
    static void joinModes(std::shared_ptr<ModeManager> modes);
    static void leaveModes(const std::shared_ptr<ModeManager>& modes);

    Parts& parts() { return m_parts; }

    // The bars; made on first ask by their own accessors (a background start-up job may ask too).
    struct Bars {
        std::mutex lock;
        std::shared_ptr<ISOTopHudController> top;
        std::shared_ptr<ISOBottomHudController> bottom;
    };
    Bars& bars() { return m_bars; }
    // The material gifts' manager when one was made; MaterialManager::sharedInstance() makes it.
    std::shared_ptr<MaterialManager>& materials() { return m_materials; }

    // The running game's bars and material manager, made on first ask with the session's view
    // manager, server session and bars' host; and its hosts. The objects' own accessors forward
    // here.
    static std::shared_ptr<ISOTopHudController> topBar();
    static std::shared_ptr<ISOBottomHudController> bottomBar();
    static std::shared_ptr<MaterialManager> materialManager();
    static std::shared_ptr<IGardenBarsHost> barsHost();
    static std::shared_ptr<IBuildingDrawerHost> buildingDrawerHost();
    static std::shared_ptr<ILevelUpgradeHost> levelUpgradeHost();

    // Each bar leaves the screen as it is let go.
    static void release(std::shared_ptr<ISOTopHudController>& top);
    static void release(std::shared_ptr<ISOBottomHudController>& bottom);

private:
    friend FloorSession;
    // A standalone session (a tool, a test of one class): no hosts; it answers each builder's
    // object no session inside it holds.
    GardenSession()
        : m_standalone(true)
    {
    }
    // The innermost session holding the part, or the standalone one.
    template <class T> static GardenSession* holderOf(std::shared_ptr<T> Builder::*part);

    Parts m_parts;
    Builder m_builder;
    Bars m_bars;
    std::shared_ptr<MaterialManager> m_materials;
    bool m_standalone = false;
};

} // namespace tessaly
