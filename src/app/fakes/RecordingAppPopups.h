#pragma once

#include "app/IAppPopups.h"

#include <string>
#include <vector>

namespace tessaly {

// Stands in for the delegate's popups until the view manager exists: records what was opened
// and dismisses the forced-restart popup on request, which ends the process (through
// ProcessExit) with the forced restart's status.
class RecordingAppPopups : public IAppPopups {
public:
    static constexpr const char* kForceRestartPopup = "ForceRestartPopup";

    struct Popup {
        std::string className;
        Value data;
    };

    int viewMode() const override { return m_viewMode; }
    void setViewMode(int mode) { m_viewMode = mode; }
    void showPopup(const std::string& className, const Value& data) override;
    void showForceRestartPopup() override;

    const std::vector<Popup>& popups() const { return m_popups; }
    int count(const std::string& className) const;
    // Closes the forced-restart popup (a close or cancel: both end the process).
    void dismissForceRestartPopup();

private:
    int m_viewMode = kViewModeGarden;
    std::vector<Popup> m_popups;
};

} // namespace tessaly
