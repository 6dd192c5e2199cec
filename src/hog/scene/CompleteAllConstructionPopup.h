#pragma once

#include "foundation/NotificationCenter.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"

#include <memory>

namespace tessaly {

class Button;
class Label;

// The offer to finish every running construction at once for gold: the price on the submit
// button, kept current when the player's data is refreshed on the return to the foreground.
// Submitting asks the scene coordinator to buy the finish and hides the caller's popover.
class CompleteAllConstructionPopup : public BasePanel {
public:
    static constexpr const char* kClassName = names::kCompleteAllConstructionPopup;
    static constexpr const char* kTexts = "completeAllConstructionPopup";
    static constexpr const char* kCostPlaceholder = "%complete_construction_cost%";
    static constexpr const char* kDelegateKey = "delegate";

    CompleteAllConstructionPopup();
    bool init() override;
    bool initWithDict(const Value& data) override;

    void updateConstructionCost();
    void submitButtonClicked();
    void cancleButtonClicked();
    void closeButtonClicked();

    // The submit button's title for a price.
    static std::string submitTitle(const std::string& pattern, int cost);

    std::shared_ptr<Button> submitButton, closeButton, cancleButton;
    std::shared_ptr<Label> m_popupTitle, m_popupMessage;
    Value dataDict;

private:
    ObserverToken m_foregroundObserver;
};

} // namespace tessaly
