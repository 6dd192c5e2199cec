#pragma once

#include "foundation/BuildInfo.h"
#include "garden/world/ConstructionGamePlay.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/modelInterface/KeptModel.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"

#include <cstdint>
#include <memory>

namespace tessaly {

class ServerSession;
class BaseBuildingSimulationDataModel;
class BaseBuildingStaticDataModel;
class DecorationVO;
class GameModel;
class MuseumDecorationVO;
class IConstructionHost;
class TapToFinish;

// An ordinary building's or path's construction: decides at creation whether the piece is built,
// counts its construction down on the game-play loop, shows the tap-to-finish popover when the
// time is up and asks the server to finish it.
class BuildingGamePlayController : public ConstructionGamePlay,
                                   public ActionManagerDelegate,
                                   public std::enable_shared_from_this<BuildingGamePlayController> {
public:
    static constexpr int kFinishActionId = 2000;
    static constexpr int kCreated = 4;
    static constexpr const char* kSuccessLog = "Upgrade decoration successful.";
    static constexpr const char* kFailureLog = "Upgrade decoration failure";

    // `honoursFinishCheat`: the developer switch that finishes constructions from a tick; only
    // developer builds have it. The finish is sent through the game's server session (the
    // innermost open one without it).
    explicit BuildingGamePlayController(std::shared_ptr<IConstructionHost> host,
        bool honoursFinishCheat = isDeveloperBuild(), std::weak_ptr<ServerSession> server = {});
    ~BuildingGamePlayController() override;

    // IBuildingGamePlayController
    void initialize() override;
    void tick() override;
    void removeFromQueue() override;

    // IEditGamePlay
    double timeRemain() const override { return m_timeRemain; }
    bool isTapToFinishVisible() const override { return m_isTapToFinishVisible; }
    void hideTapToFinishPopUp() override;
    void showTapToFinishPopUpinView(BuildingView* view) override;
    bool hasTimeCrystalToolTip() const override { return m_timeCrystalToolTipShown; }
    void hideTimeCrystalToolTip() override;
    void setStateOfBuilding(int state) override;

    // ActionManagerDelegate
    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    TapToFinish* tapToFinishPopup() const { return m_tapToFinishPopup.get(); }
    bool isOriginalShowed() const { return m_isOriginalShowed; }
    void setOriginalShowed(bool shown) { m_isOriginalShowed = shown; }
    // Ticks received from the game-play loop.
    int tickCount() const { return m_tickCount; }

    // Every construction finished by one gold purchase: the record at stage 1, shown built, off
    // the game-play loop, its tap-to-finish hidden.
    void finishedByPurchase();

    // Built at once: a path (6), a kind-8 piece or a piece bought with gold.
    static bool isInstant(const DecorationVO& definition);

private:
    void leaveWorld() override;
    void showBuilt();
    void joinQueue();
    void sendFinish(bool bought);
    std::shared_ptr<GameModel> gameModel() const;

    // What a tick reads of its building, worked out when the building's definition or record is
    // first seen and again only when either is replaced: a tick that changes nothing looks up and
    // parses nothing. The sources are held, so a replacement never reads as the same object.
    struct Kept {
        std::shared_ptr<BaseBuildingStaticDataModel> definitionSource;
        std::shared_ptr<BaseBuildingSimulationDataModel> recordSource;
        DecorationVO* definition = nullptr;
        MuseumDecorationVO* record = nullptr;
        std::int64_t finish = 0; // the server second its construction is done
        bool instant = false;
    };
    // The building as the tick reads it; none without parent, definition or record.
    const Kept* kept();

    bool m_honoursFinishCheat;
    double m_timeRemain = 0;
    bool m_isOriginalShowed = false;
    bool m_isTapToFinishVisible = false;
    bool m_timeCrystalToolTipShown = false;
    int m_tickCount = 0;
    std::unique_ptr<TapToFinish> m_tapToFinishPopup;
    Kept m_kept;
    mutable KeptModel<GameModel> m_game;
};

} // namespace tessaly
