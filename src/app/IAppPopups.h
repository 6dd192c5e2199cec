#pragma once

#include "foundation/Value.h"

#include <string>

namespace tessaly {

// The screens the application delegate opens until the view manager of a later issue exists.
class IAppPopups {
public:
    static constexpr int kViewModeGarden = 0;

    virtual ~IAppPopups() = default;

    // 0 while the garden shows, 1 in a hidden-object scene.
    virtual int viewMode() const = 0;
    // Opens a popup by class name, with no parent.
    virtual void showPopup(const std::string& className, const Value& data) = 0;
    // The forced-restart popup: closing or cancelling it ends the process with its own non-zero
    // status (ProcessExit, FatalCause::ForcedRestart).
    virtual void showForceRestartPopup() = 0;
};

} // namespace tessaly
