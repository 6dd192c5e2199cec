#pragma once

#include <string>

namespace tessaly {

// Shows a message box with one button. The view toolkit's alert implements it; the audio manager
// needs nothing more of it.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual void showAlert(const std::string& title, const std::string& message, const std::string& button) = 0;
};

} // namespace tessaly
