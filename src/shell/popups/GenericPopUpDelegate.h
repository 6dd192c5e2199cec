#pragma once

namespace tessaly {

class Control;
class GenericPopUp;

// Hears the buttons of a generic popup; the popup stays open unless the delegate closes it (the
// main button closes it itself).
class GenericPopUpDelegate {
public:
    static constexpr int kLeftButtonId = 10001;
    static constexpr int kRightButtonId = 10002; // also the tell-friends button
    static constexpr int kMainButtonId = 10003;
    static constexpr int kCloseButtonId = 10004;
    static constexpr int kPreviewButtonId = 10005;

    virtual ~GenericPopUpDelegate() = default;
    virtual void onButtonClick(Control* sender, int buttonId, GenericPopUp& popup) = 0;
};

} // namespace tessaly
