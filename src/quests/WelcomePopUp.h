#pragma once

#include "shell/BasePanel.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"

#include <memory>

namespace tessaly {

class Button;
class Label;

// The first thing a new player sees: a greeting from the guide and a button that starts the
// tutorial. Opened without data by the tutorial, it fills in the tutorial's texts; opened with
// data it keeps the layout's own.
class WelcomePopUp : public BasePanel {
public:
    static constexpr const char* kClassName = "WelcomePopUp";
    static constexpr const char* kLayoutName = kClassName;
    static constexpr const char* kTextPrefix = "TutorialStep_1_Welcome.";
    static constexpr double kPadHeaderSize = 30;
    static constexpr double kPadDescriptionSize = 14;
    static constexpr int kTutorialStep = 0;
    static constexpr int kStepMode = 1;

    WelcomePopUp();

    bool initWithDict(const Value& data) override;
    bool init() override { return initWithDict(Value()); }
    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }

    void getStartedButtonClicked();

    std::shared_ptr<Button> getStartedButton;
    std::shared_ptr<Label> headerText, descriptionText1, descriptionText2, descriptionText3, buttonTitle;
};

} // namespace tessaly
