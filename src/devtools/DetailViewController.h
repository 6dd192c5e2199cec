#pragma once

#include "foundation/Value.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace tessaly {

class Button;
class Label;
class View;

// The asset browser's detail pane: the picked record's description over the garden's GL view,
// and the list's bar button while the list pane is hidden.
class DetailViewController : public ViewController {
public:
    static constexpr const char* kEventsTitle = "Events";

    void loadView() override;
    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }

    // Keeps the item, shows its description and dismisses the list's popover.
    void setDetailItem(const Value& item);
    // The split view hid the list pane: its button goes first in the toolbar.
    void willHideViewController(std::shared_ptr<Button> barButtonItem, std::shared_ptr<View> popover);
    // The list pane is back: the button and the popover go.
    void willShowViewController();
    // Where the garden's GL view is shown.
    void setEaglView(std::shared_ptr<View> view);

    // The description of a record, one "key: value" line per key.
    static std::string describe(const Value& item);

    std::shared_ptr<View> toolbar;
    Value detailItem;
    std::shared_ptr<Label> detailDescriptionLabel;
    std::shared_ptr<View> popoverController;
    std::shared_ptr<View> eaglView;
    std::shared_ptr<Button> barButton;
};

} // namespace tessaly
