/*
 * Puts the scene list, wrapped in a navigation controller, on screen in the given window.
 */
#include "devtools/SceneViewerLauncher.h"

#include "devtools/DevToolNavigationController.h"
#include "devtools/SceneRootViewController.h"
#include "ui/Window.h"

namespace tessaly {

std::shared_ptr<DevToolNavigationController> SceneViewerLauncher::showIn(Window& window)
{
    auto list = SceneRootViewController::init();
    auto navigation = std::make_shared<DevToolNavigationController>(list);
    // Linked before the window shows the list: viewWillAppear reaches the bar through this
    // pointer.
    list->navigationController = navigation;
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    return navigation;
}

} // namespace tessaly
