#pragma once

#include "garden/world/IEditGamePlay.h"
#include "isoEngine/building/IBuildingGamePlayController.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class ServerSession;
class DecorationVO;
class IConstructionHost;
class MuseumDecorationVO;

// What a building's and a wonder's game-play controllers share: the building they serve, its
// definition and record, the art states set up at creation (the construction site, then the
// piece itself or its upgraded art) and the upgrade tooltip of edit mode.
class ConstructionGamePlay : public IBuildingGamePlayController, public IEditGamePlay {
public:
    void setParent(BuildingController* parent) override;

    int activeState() const override { return m_activeState; }
    bool hasUpgradeTooltip() const override { return m_upgradeTooltipShown; }
    // Shown in edit mode over a finished piece that has an upgrade stage still to come.
    void adjustBuildingUpgradeTooltip() override;
    void removeBuildingUpgradeTooltip() override;

    BuildingController* buildingController() const { return m_parent; }
    std::shared_ptr<DecorationVO> definition() const;
    std::shared_ptr<MuseumDecorationVO> record() const;
    IConstructionHost& host() const { return *m_host; }

protected:
    // The game's models are read through its server session (the innermost open one without it).
    ConstructionGamePlay(std::shared_ptr<IConstructionHost> host, int activeState, std::weak_ptr<ServerSession> server);
    ServerSession& server() const;

    // The building leaves the world: nothing of ours may stay over it.
    virtual void leaveWorld();
    // Gives the view its two art states, the construction site (0) and the piece (1; its
    // upgraded art once it reached its last stage, which becomes the building's definition).
    // The definition shown built; none, with nothing set up, without definition, record or view.
    std::shared_ptr<DecorationVO> addArtStates();
    // Finished: the built art, animated when the piece is.
    void showFinishedArt();

    // A number the server sends as text (0 when absent).
    static int numberOf(const std::optional<std::string>& text);

    std::shared_ptr<IConstructionHost> m_host; // never null
    std::weak_ptr<ServerSession> m_server;
    BuildingController* m_parent = nullptr;
    int m_activeState;
    bool m_upgradeTooltipShown = false;
};

} // namespace tessaly
