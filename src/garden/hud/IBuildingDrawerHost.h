#pragma once

#include <memory>
#include <string>

namespace tessaly {

class BuildingDrawerController;
class DecorationVO;
class Value;

// What the building drawer and its tiles ask of the rest of the program: the main view
// controller's flags and zoom, the world's sounds and grid, the friend model's neighbours, the
// analytics page views, the quests' banner and the scene coordinator that holds the drawer. The
// game's session gives its own; without one the drawer asks nothing and counts nothing.
class IBuildingDrawerHost {
public:
    struct GridSize {
        int width = 0;
        int height = 0;
    };

    virtual ~IBuildingDrawerHost() = default;

    virtual bool isTutorialMode() const = 0;
    virtual bool iPad() const = 0;
    virtual void zoom(float scale) = 0;
    virtual void playSound(const std::string& sound) = 0;
    virtual void trackPageview(const std::string& page) = 0;
    // The garden's ground grid as the world holds it now.
    virtual GridSize gardenGridSize() const = 0;
    virtual int neighbourCount() const = 0;
    // The garden builder rebuilds the player's garden ({"museumdecorations", "decorations"}) at
    // the size of the expansion just bought.
    virtual void buildUserGardenWith(const Value& data, const std::shared_ptr<DecorationVO>& expansion) = 0;
    virtual void setTapMeBannerVisibility(bool visible) = 0;
    // The coordinator lets go of the drawer after it closed itself (back or edit).
    virtual void releaseBuildingDrawer() = 0;
    // The drawer the coordinator holds open, or null.
    virtual std::shared_ptr<BuildingDrawerController> openBuildingDrawer() const = 0;

    // The current game session's host.
    static std::shared_ptr<IBuildingDrawerHost> installed();
};

} // namespace tessaly
