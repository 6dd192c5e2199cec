/*
 * Builds the detail pane in code and lets outside calls fill it with a record's text, the list's
 * button and a GL view. The methods that put something into the pane call view() first, so that
 * loadView has created the toolbar and label they use.
 */
#include "devtools/DetailViewController.h"

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Screen.h"

#include <fmt/format.h>

namespace tessaly {

void DetailViewController::loadView()
{
    const Size screen = Screen::main().bounds().size;
    auto root = std::make_shared<View>(Rect { 0, 0, screen.width, screen.height });
    toolbar = std::make_shared<View>(Rect { 0, 0, screen.width, 44 });
    toolbar->setBackgroundColor(Color::rgba(0.2, 0.3, 0.45));
    root->addSubview(toolbar);
    detailDescriptionLabel = std::make_shared<Label>(Rect { 20, 54, screen.width - 40, 120 });
    detailDescriptionLabel->setNumberOfLines(0);
    detailDescriptionLabel->setAccessibilityIdentifier("detailDescription");
    root->addSubview(detailDescriptionLabel);
    setView(root);
}

std::string DetailViewController::describe(const Value& item)
{
    if (!item.isKeyed())
        return {};
    std::string text;
    for (const auto& [key, value] : item.entries()) {
        // Dates appear as whole seconds, so one day after the epoch reads "86400"; a value that is
        // neither string nor date goes through asInt.
        std::string shown = value.isString() ? value.asString()
            : value.isDate()                 ? fmt::format("{:.0f}", value.asDate())
                                             : std::to_string(value.asInt());
        text += (text.empty() ? "" : "\n") + key + ": " + shown;
    }
    return text;
}

void DetailViewController::setDetailItem(const Value& item)
{
    view();
    detailItem = item;
    detailDescriptionLabel->setText(describe(item));
    // The popover is only hidden here; the pointer stays until willShowViewController drops it.
    if (popoverController)
        popoverController->setHidden(true);
}

// The button must not be null, as its title and frame are set unchecked. The popover may be, since
// setDetailItem tests it.
void DetailViewController::willHideViewController(std::shared_ptr<Button> barButtonItem, std::shared_ptr<View> popover)
{
    view();
    barButton = std::move(barButtonItem);
    barButton->setTitle(kEventsTitle);
    barButton->setFrame({ 6, 6, 100, 32 });
    toolbar->insertSubview(barButton, 0);
    popoverController = std::move(popover);
}

void DetailViewController::willShowViewController()
{
    if (barButton)
        barButton->removeFromSuperview();
    barButton.reset();
    popoverController.reset();
}

void DetailViewController::setEaglView(std::shared_ptr<View> glView)
{
    view();
    // The former view goes first so that only one is in the pane. Index 0 puts the new one behind
    // the toolbar and label, and null just removes the old one.
    if (eaglView)
        eaglView->removeFromSuperview();
    eaglView = std::move(glView);
    if (eaglView)
        view()->insertSubview(eaglView, 0);
}

} // namespace tessaly
