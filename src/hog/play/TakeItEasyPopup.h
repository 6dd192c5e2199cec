#pragma once

#include "foundation/RunLoop.h"
#include "shell/BasePanel.h"

#include <cstdint>
#include <memory>

namespace tessaly {

class Label;

// The panel that random tapping opens over a scene: it blocks scene taps and counts down before
// it closes itself.
class TakeItEasyPopup : public BasePanel {
public:
    static constexpr const char* kClassName = "TakeItEasyPopup";
    static constexpr const char* kLayoutName = "TakeItEasyPopUp";

    // The texts are the panel's own; the caller says only how long it stands.
    struct Args {
        std::int32_t seconds = 0;
    };

    TakeItEasyPopup();
    ~TakeItEasyPopup() override;

    bool init() override { return initWith({}); }
    bool initWith(const Args& args);
    void updateTime();
    void removeSelf();
    void close() override;
    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }

    std::shared_ptr<Label> headerText, descriptionText, timeToDisappear;
    std::int32_t timeToDisappearPopup = 0;
    const TimerRef& countdownTimer() const { return m_countdownTimer; }

private:
    void tick(bool opening);

    TimerRef m_countdownTimer;
    bool m_closed = false;
};

} // namespace tessaly
