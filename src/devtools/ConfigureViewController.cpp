/*
 * Stores a typed address in the user defaults and shows the stored one when the view loads. Saving
 * also clears the parse flag of SceneRootViewController.
 */
#include "devtools/ConfigureViewController.h"

#include "devtools/SceneRootViewController.h"
#include "foundation/UserDefaults.h"
#include "ui/Label.h"
#include "ui/TextField.h"

namespace tessaly {

ConfigureViewController::ConfigureViewController()
    : ViewController(kLayoutName)
{
    outlet("input", input);
    outlet("display", display);
    action("saveClicked:", [this](Control&) { saveClicked(); });
    setTitle("Configure");
}

void ConfigureViewController::viewDidLoad()
{
    if (input)
        input->setAutocorrection(false);
    auto saved = UserDefaults::standardUserDefaults()->stringForKey(SceneRootViewController::kSavedURLKey);
    if (saved && !saved->empty() && display)
        display->setText(*saved);
}

void ConfigureViewController::saveClicked()
{
    // Asking for the view first gets it loaded, so the outlets can be filled even if the screen
    // was not shown before.
    view();
    if (!input || input->text().empty())
        return;
    const std::string address = input->text();
    UserDefaults::standardUserDefaults()->setString(address, SceneRootViewController::kSavedURLKey);
    if (display)
        display->setText(address);
    SceneRootViewController::setParse(false);
}

} // namespace tessaly
