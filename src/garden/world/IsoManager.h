#pragma once

#include "foundation/Value.h"
#include "garden/world/GardenHooks.h"
#include "garden/world/IGardenStartup.h"
#include "garden/world/MuseumConfigUpdateVO.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/gestures/GardenGestures.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tessaly {

class BuildingController;
class DecorationVO;
class LayoutCallRelay;
class MuseumDecorationVO;
class ServerSession;
class UserModel;

// The garden builder: turns the player's placed pieces and the definitions into buildings of the
// world, sizes the ground from the owned expansions and has the fence laid. It also holds the
// layout batch of one edit step and sends it as the one layout call.
//
// Client and server must agree after a failed layout call: the builder remembers per piece the
// layout the server last confirmed and puts failed pieces back to it.
class IsoManager : public IGardenStartup,
                   public ActionManagerDelegate,
                   public std::enable_shared_from_this<IsoManager> {
public:
    static constexpr int kBuildUserGardenId = 1003;
    static constexpr int kLoadGateandFenceId = 1004;
    static constexpr int kMuseumDecorateId = 212211;
    static constexpr int kGardenReloadId = 212212;
    static constexpr int kOwnGarden = 60001;
    static constexpr const char* kBuildComplete = "Build Complete ............................";
    static constexpr const char* kFenceBuildComplete = "Fence Build Complete ............................";

    // A piece's layout as the server last confirmed it.
    struct Layout {
        bool placed = false;
        std::int32_t x = 0;
        std::int32_t z = 0;
        std::int32_t rotation = 0;
        bool operator==(const Layout&) const = default;
    };

    // The builder reaches the game's models and actions through its server session (the innermost
    // open one without it).
    explicit IsoManager(std::weak_ptr<ServerSession> server = {});
    ~IsoManager() override;

    // The game session's builder (GardenSession); without a game, one made on first use.
    static std::shared_ptr<IsoManager> sharedInstance();

    void setHooks(GardenHooks hooks) { m_hooks = std::move(hooks); }
    const GardenHooks& hooks() const { return m_hooks; }

    // IGardenStartup: rebuilds the player's own garden through BuildUserGarden (id 1003).
    void showUserBuilding() override;
    // data: "museumdecorations" and "decorations" (see BuildUserGarden).
    void buildUserGardenWith(const Value& data, const std::shared_ptr<DecorationVO>& expansion);
    void updateCurrentGridDataWithDefinition(const Value& definitions, const Value& placed);

    void handleRepositionObject(const std::shared_ptr<MuseumDecorationVO>& piece);
    void handleRemoveObject(const std::shared_ptr<MuseumDecorationVO>& piece);
    // Sends the batch as it stands now (copies, so later edits never change a sent call) and
    // empties it; nothing when empty. The answer reaches `delegate` under id 212211.
    void callMuseumDecorate(std::weak_ptr<ActionManagerDelegate> delegate);
    MuseumConfigUpdateVO& museumConfigUpdateVO() { return m_batch; }
    // Starts loading a definition's building art (normal priority, nobody waiting), so that it
    // is ready when shown.
    void loadDecoration(const std::shared_ptr<DecorationVO>& definition);

    // The last confirmed layouts: set by the own garden's build and by every successful layout
    // call, purchase and sale.
    std::optional<Layout> confirmedLayout(std::int32_t mdid) const;
    void confirmPlaced(const MuseumDecorationVO& piece);
    void confirmStored(std::int32_t mdid);
    void forgetConfirmed(std::int32_t mdid);

    // ActionManagerDelegate: 1003 and 1004.
    void executionCompletedWithActionId(int actionId, const Value& object) override;

    // The world the builder draws into (the hooks' choice), or null.
    World* gardenWorld() const { return world(); }
    // The fence's world buildings, in laying order; the fence builder owns their placing.
    std::vector<std::unique_ptr<BuildingController>>& fenceBuildingControllers() { return m_fence; }
    // Takes the fence out of its world (before that world goes away).
    void removeFence();

    // Buildings created by the last build.
    int buildingsShown() const { return m_shown; }
    std::size_t waitingLayoutCalls() const { return m_waiting.size(); }

    // Called by a layout call's relay. A failure whose outcome is unknown (the call may have
    // reached the server) restores nothing: the garden is read again instead.
    void layoutCallSucceeded(LayoutCallRelay& relay);
    void layoutCallFailed(LayoutCallRelay& relay, const Value& failure);

    // Whether a failed write's answer says its outcome is unknown (code -2).
    static bool isUnknownOutcome(const Value& failure);
    // Reads the player's balances, placed list and inventory again (id 212212) and, with the
    // server's answer, rebuilds the garden; never from a guess.
    void reloadGardenFromServer();

private:
    World* world() const;
    bool isMainApp() const;
    // The player is still in the first-run tutorial, whose steps point at places on the screen
    // of the camera's first position.
    bool inTutorial() const;
    // A garden of a size not framed yet (the first, a bigger one, a neighbour's) is framed.
    void frameNewGardenSize(World& target);
    void confirmFromModel(const UserModel& user);
    bool carriedByLaterCall(const LayoutCallRelay& relay, std::int32_t mdid) const;
    void restore(UserModel& user, std::int32_t mdid, const Layout& layout);
    void dropRelay(const LayoutCallRelay& relay);

    ServerSession& server() const;

    std::weak_ptr<ServerSession> m_server;
    GardenHooks m_hooks;
    MuseumConfigUpdateVO m_batch;
    // By mdid, rising: a sorted vector, as a garden confirms thousands of pieces at once.
    using ConfirmedLayout = std::pair<std::int32_t, Layout>;
    std::vector<ConfirmedLayout>::iterator confirmedAt(std::int32_t mdid);
    void confirm(std::int32_t mdid, const Layout& layout);
    std::vector<ConfirmedLayout> m_confirmed;
    std::vector<std::shared_ptr<LayoutCallRelay>> m_waiting; // sent and not yet answered, oldest first
    std::vector<std::unique_ptr<BuildingController>> m_fence;
    World* m_fenceWorld = nullptr;
    int m_shown = 0;
    int m_framedWidth = 0;
    int m_framedHeight = 0;

    friend class LoadGateandFence;
};

} // namespace tessaly
