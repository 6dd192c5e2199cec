#pragma once

#include "audio/SoundNames.h"
#include "garden/world/ModeManager.h"
#include "ui/ViewController.h"

namespace tessaly {

class BuildingView;
class Button;
class IGardenEditHost;

// The popover over the preview building: accept, flip and cancel, each posting its notice to the
// edit-mode machine. Flip starts disabled; the machine enables it where a flip makes sense.
class PlacementPopover : public ViewController {
public:
    static constexpr const char* kLayoutName = "PlacementMode";

    explicit PlacementPopover(IGardenEditHost& host);

    // Bottom centre at the building view's popover anchor, on viewToAdd (below the tutorial
    // overlay while the tutorial runs).
    void showPopoverinView(BuildingView* buildingView);
    void hidePopUp();
    bool isShown() const;

    void acceptButtonClicked();
    void flipButtonClicked();
    void cancelButtonClicked();

    std::shared_ptr<Button> cancelButton;
    std::shared_ptr<Button> flipButton;
    std::shared_ptr<Button> acceptButton;
    View* viewToAdd = nullptr;
    bool isFlipped = false;

    void viewDidLoad() override;

private:
    IGardenEditHost& m_host;
};

// Puts a popover's bottom centre at an anchor: origin = anchor - (width / 2, height).
void placeAboveAnchor(View& popover, float anchorX, float anchorY);

} // namespace tessaly
