#pragma once

#include "shell/BasePanel.h"
#include "shell/SharedNames.h"
#include "ui/Geometry.h"

#include <memory>

namespace tessaly {

class Button;
class ImageView;
class Label;

// Tells the player that more neighbours are needed (an expansion asks for more than the player
// has, or the tutorial says so) and offers the invite tab of the social popup. Data: "headerText",
// "descriptionText" and "placeImageRight" (non-zero puts the picture on the right).
class AddMoreNeighborPopUp : public BasePanel {
public:
    static constexpr const char* kClassName = names::kAddMoreNeighborPopUp;
    static constexpr const char* kTutorialTexts = "GetMoreNeighborPopup";
    static constexpr int kTutorialStep = 30;
    static constexpr int kTutorialStepMode = 1;
    static constexpr int kInviteTab = 4;
    // The picture on the right and the description on the left.
    static Rect imageRightFrame() { return { 323, 75, 152, 148 }; }
    static Rect descriptionLeftFrame() { return { 45, 80, 262, 137 }; }

    AddMoreNeighborPopUp();
    bool initWithDict(const Value& data) override;
    bool init() override { return initWithDict(Value()); }

    void getMoreButtonClicked();
    void closeButtonClicked();
    void sendTutorialNotification();

    // The data the tutorial's step opens the popup with, and the data of the drawer's expansion
    // that needs more neighbours than the player has.
    static Value tutorialData();
    static Value expansionData();

    std::shared_ptr<Label> headerText, descriptionText;
    std::shared_ptr<Button> getMoreButton, closeButton;
    std::shared_ptr<ImageView> neighborImage;
};

} // namespace tessaly
