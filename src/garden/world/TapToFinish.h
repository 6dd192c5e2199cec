#pragma once

#include "audio/SoundNames.h"
#include "server/vo/GameRulesVO.h"
#include "shell/SharedNames.h"
#include "ui/ViewController.h"

namespace tessaly {

class BuildingGamePlayController;
class BuildingView;
class Button;
class IConstructionHost;

// The popover over a building whose construction time is up: a tap asks to finish it.
class TapToFinish : public ViewController {
public:
    static constexpr const char* kLayoutName = "TapToFinish";
    static constexpr const char* kButtonImage = "tooltip_buildCompleteInitial_tw.png";
    static constexpr int kAwardEffect = 1;
    static constexpr int kReputationIcon = 5;
    // In the tutorial, the tap finishes its step 25.
    static constexpr int kTutorialStep = 25;
    static constexpr int kCleanUpMode = 1;

    TapToFinish(BuildingGamePlayController& initiator, IConstructionHost& host);

    void showPopoverinView(BuildingView* buildingView);
    void hidePopUp();
    // Shown in viewToAdd over the building's anchor as it stands now: showing it again would
    // change nothing on the screen.
    bool isShownOver(BuildingView* buildingView);
    void tapToFinishPressed();

    std::shared_ptr<Button> tapToFinishButton;
    View* viewToAdd = nullptr;
    float position_x = 0;
    float position_y = 0;

protected:
    void viewDidLoad() override;

private:
    BuildingGamePlayController& m_initiator;
    IConstructionHost& m_host;
};

} // namespace tessaly
