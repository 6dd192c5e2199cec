#pragma once

#include <memory>

namespace tessaly {

class View;

// What the shell and the game subsystems read of the program's main view controller: its view
// (the root that main-view popups and the scene sit on) and the tutorial flag. The game session
// holds the controller; before there is one, there is none.
class IMainViewController {
public:
    // Posted when the user record was refreshed on coming back to the foreground.
    static constexpr const char* kUserDataUpdatedInEnteringForeground = "userDataUpdatedInEnteringForeground";

    virtual ~IMainViewController() = default;

    virtual bool isTutorialMode() const = 0;
    virtual bool isViewLoaded() const = 0;
    // The main view, loaded on first use.
    virtual std::shared_ptr<View> view() = 0;

    // The game session's controller (ShellSession).
    static std::shared_ptr<IMainViewController> shared();
};

} // namespace tessaly
