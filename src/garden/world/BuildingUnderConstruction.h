#pragma once

#include "foundation/RunLoop.h"
#include "shell/SharedNames.h"
#include "ui/ViewController.h"

#include <memory>

namespace tessaly {

class BuildingController;
class BuildingView;
class Button;
class IBuildingGamePlayController;
class IConstructionHost;
class IGardenEditHost;
class ImageView;
class Label;

// The popup over a building under construction tapped in the normal garden mode: the time left
// and a progress bar, refreshed every second, and a button to the offer that finishes every
// construction for gold. It hides outside the normal mode and closes when the time is up or the
// building leaves the world.
class BuildingUnderConstruction : public ViewController {
public:
    static constexpr const char* kLayoutName = "BuildingUnderConstruction";
    static constexpr const char* kTextTable = "BuildingUnderConstruction";
    static constexpr const char* kDelegateKey = "delegate";
    static constexpr double kInterval = 1.0;

    BuildingUnderConstruction(IGardenEditHost& host, IConstructionHost& construction);
    ~BuildingUnderConstruction() override;

    void showPopoverinView(BuildingView* buildingView, int time);
    void updateTime();
    void hidePopUp();
    void makePopUpVisible();
    void makePopUpInvisible();
    void buildingUnderConstructionPopupPressed();

    bool isShown() const;
    // The bar's width for `current` seconds left of `total`, never wider than `full`.
    static double barWidth(int total, int current, double full);

    std::shared_ptr<Label> timeElapsed;
    std::shared_ptr<ImageView> timeProgressBar;
    std::shared_ptr<Label> tapToCompleteLabel;
    std::shared_ptr<Button> buildingConstructionButton;
    int progressBarWidth = 0;
    int currentTime = 0;
    int totalTime = 0;
    View* viewToAdd = nullptr;

protected:
    void viewDidLoad() override;

private:
    void setBar(int current);
    void stopTimer();

    IGardenEditHost& m_host;
    IConstructionHost& m_construction;
    // The building's game-play controller: gone (or detached) once the building left the world.
    std::weak_ptr<IBuildingGamePlayController> m_constructionBuilding;
    TimerRef m_constructionPopUpTimer;
};

} // namespace tessaly
