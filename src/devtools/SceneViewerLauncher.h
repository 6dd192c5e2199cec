#pragma once

#include <memory>

namespace tessaly {

class DevToolNavigationController;
class Window;

// Starts the scene viewer as the window's root: the scene list under a navigation bar.
class SceneViewerLauncher {
public:
    static std::shared_ptr<DevToolNavigationController> showIn(Window& window);
};

} // namespace tessaly
