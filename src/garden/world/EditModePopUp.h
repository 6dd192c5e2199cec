#pragma once

#include "audio/SoundNames.h"
#include "garden/world/ModeManager.h"
#include "ui/ViewController.h"

#include <memory>
#include <vector>

namespace tessaly {

class BuildingView;
class Button;
class DecorationVO;
class IGardenEditHost;
class ImageView;
class MuseumDecorationVO;

// The popover over a selected placed building: flip, sell, store and the upgrade buttons. The
// machine decides which buttons are enabled before it shows it; showing sets the upgrade row.
class EditModePopUp : public ViewController {
public:
    static constexpr const char* kLayoutName = "EditModePopUp";

    explicit EditModePopUp(IGardenEditHost& host);

    void showPopoverinView(BuildingView* buildingView);
    void configureUI(bool upgrade);
    void hidePopUp();
    bool isShown() const;

    void flipButtonClicked();
    void sellButtonClicked();
    void cancelButtonClicked();
    void upgradeButtonClicked();
    void tcUpgradeButtonPressed();

    std::shared_ptr<Button> cancelButton; // the store button
    std::shared_ptr<Button> flipButton;
    std::shared_ptr<Button> sellButton;
    std::shared_ptr<Button> m_upgradeButton;
    std::shared_ptr<Button> m_tcUpgradeButton;
    std::shared_ptr<ImageView> m_normalBackground;
    std::shared_ptr<ImageView> m_upgradeBackground;
    std::shared_ptr<DecorationVO> m_decoration;
    std::shared_ptr<MuseumDecorationVO> m_museumDecoration;
    View* viewToAdd = nullptr;

    void viewDidLoad() override;

private:
    // Hides the upgrade markers the popover stands over; shows again those it hid.
    void hideCoveredMarkers();
    void showCoveredMarkers();

    IGardenEditHost& m_host;
    std::vector<std::weak_ptr<View>> m_coveredMarkers;
};

} // namespace tessaly
