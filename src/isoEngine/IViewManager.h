#pragma once

#include <string>

namespace tessaly {

// What the engine reads of the view manager: which screen shows and which popups are open.
class IViewManager {
public:
    // `viewMode`.
    static constexpr int kModeGarden = 0;
    static constexpr int kModeScene = 1;

    virtual ~IViewManager() = default;

    virtual int viewMode() const = 0;
    // Whether a popup of that class name is open.
    virtual bool isPopupVisible(const std::string& className) const = 0;
};

} // namespace tessaly
