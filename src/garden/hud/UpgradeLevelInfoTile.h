#pragma once

#include "ui/ViewController.h"

#include <cstdint>
#include <memory>

namespace tessaly {

class DecorationVO;
class ImageView;
class Label;
class ViewManager;

// The upgrade popup's picture of the building at its last stage, its reputation there and one
// mark per stage 2 to 5, the marks above the current stage hidden.
class UpgradeLevelInfoTile : public ViewController {
public:
    static constexpr const char* kLayoutName = "UpgradeLevelInfoTile";
    static constexpr const char* kUpgradedThumbFormat = "Buildings/{}_upgraded/thumb.png";

    // The upgraded building's picture streams through the view manager of the tile's popup.
    explicit UpgradeLevelInfoTile(std::weak_ptr<ViewManager> views);
    // Loads the layout; false when it cannot be loaded.
    bool init();
    void updateData(std::shared_ptr<DecorationVO> decoration, std::int32_t currentLevel);

    std::shared_ptr<ImageView> decorationImageView, progressLevel2, progressLevel3, progressLevel4, progressLevel5;
    std::shared_ptr<Label> reputationLabel;
    std::shared_ptr<DecorationVO> m_buildingDecoration;
    std::int32_t m_currentLevel = 0;

private:
    std::weak_ptr<ViewManager> m_views;
};

} // namespace tessaly
