#pragma once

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
    static constexpr const char* kChineseFolder = "zh_cn/";
    static constexpr const char* kFinishSound = "FinishBuilding";
    static constexpr int kAwardEffect = 1;
    static constexpr int kReputationIcon = 5;
    // In the tutorial, the tap finishes its step 25.
    static constexpr const char* kTutorialStepNotification = "TutorialStepNotification";
    static constexpr const char* kTutorialStepKey = "TutorialStep";
    static constexpr const char* kStepModeKey = "StepMode";
    static constexpr int kTutorialStep = 25;
    static constexpr int kCleanUpMode = 1;
    static constexpr const char* kResetModes = "resetModes";

    TapToFinish(BuildingGamePlayController& initiator, IConstructionHost& host);

    void showPopoverinView(BuildingView* buildingView);
    void hidePopUp();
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
