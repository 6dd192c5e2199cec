#pragma once

#include "audio/SoundNames.h"
#include "garden/world/ModeManager.h"
#include "ui/ViewController.h"

#include <initializer_list>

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
    void keepClearOfTheBars();

    IGardenEditHost& m_host;
};

// Puts a popover's bottom centre at an anchor: origin = anchor - (width / 2, height).
void placeAboveAnchor(View& popover, float anchorX, float anchorY);

// Pushes a popover already on its layer down, by steps, until no bar in front of it covers its
// shown buttons and a finger at each one's centre reaches it; left where it was if that takes it
// below the screen's middle.
void keepButtonsReachable(View& popover, std::initializer_list<Button*> buttons);

// Moves a popover already on its layer back inside the screen when its anchor puts part of it
// off the edge (a building on the top row or at the side), leaving it where it is when it fits.
// `roomAbove` (layer points) is kept free above it, for a marker that bobs up by that much.
void keepInsideScreen(View& popover, double roomAbove = 0);

// Moves a popover already on its layer down past the bars and banners standing in front of it
// (the top bar, the garden's name) until none of them is drawn over one of its texts, so long as it
// stays in the screen's upper half; it stays where it was put otherwise.
void keepTextsClearOfTheBars(View& popover);

// Whether a bar or banner in front of a popover on its layer is drawn over one of its texts or
// buttons.
bool drawnUnderTheBars(View& popover);

} // namespace tessaly
