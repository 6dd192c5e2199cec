#pragma once

#include <string>

namespace tessaly {

// What the engine reads of the view manager: which screen shows and which popups are open.
class IViewManager {
public:
    // `viewMode`.
    static constexpr int kModeGarden = 0;
    static constexpr int kModeScene = 1;
    // The social popup, over which the garden is not drawn; the shell's names take it from here.
    static constexpr const char* kSocialPopUp = "SocialPopUp";

    virtual ~IViewManager() = default;

    virtual int viewMode() const = 0;
    // Whether a popup of that class name is open.
    virtual bool isPopupVisible(const std::string& className) const = 0;
};

} // namespace tessaly
