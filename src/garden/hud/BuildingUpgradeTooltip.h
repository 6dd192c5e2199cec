#pragma once

#include "foundation/RunLoop.h"
#include "ui/ViewController.h"

#include <memory>

namespace tessaly {

class BuildingController;
class BuildingView;
class Button;
class DecorationVO;
class ModeManager;
class MuseumDecorationVO;

// The bobbing marker over a building that can be upgraded, shown in edit mode; a tap opens the
// building's upgrade popup. One per building, reused: every showing first hides it.
class BuildingUpgradeTooltip : public ViewController {
public:
    static constexpr const char* kLayoutName = "BuildingUpgradeTooltip";
    static constexpr double kBobInterval = 1.1;
    static constexpr double kBobDuration = 0.5;
    static constexpr double kBobHeight = 8;

    explicit BuildingUpgradeTooltip(std::weak_ptr<ModeManager> modes);
    ~BuildingUpgradeTooltip() override;

    // Places the marker's bottom centre on the building's popover anchor, in the garden layer
    // (below the open edit popup), and starts bobbing.
    void showPopoverinView(BuildingView* buildingView);
    void hidePopUp();
    void showUpgradePopup();

    void startAni();
    void stopAni();
    void aniStep1();
    void aniStep2();
    void releaseDecorationData();

    bool isAnimating() const { return m_timer && m_timer->isValid(); }
    BuildingController* building() const { return m_building; }

    std::shared_ptr<Button> m_buttonShowUpgrade;
    std::shared_ptr<DecorationVO> m_decoration;
    std::shared_ptr<MuseumDecorationVO> m_museumDecoration;

private:
    std::weak_ptr<ModeManager> m_modes;
    BuildingController* m_building = nullptr; // not owned
    TimerRef m_timer;
    double m_restingY = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessaly
