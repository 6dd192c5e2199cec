/*
 * Pictures the upgraded building and marks the stages it has reached. The constructor ties the
 * outlets, init() loads the layout, and updateData() then sets the marks and asks for the picture.
 * The tile holds its view manager weakly, so the picture request is skipped once that manager is
 * gone.
 */
#include "garden/hud/UpgradeLevelInfoTile.h"

#include "server/Logger/TraceLog.h"
#include "server/vo/DecorationVO.h"
#include "shell/LayoutRoot.h"
#include "shell/ViewManager.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

#include <fmt/format.h>

namespace tessaly {

UpgradeLevelInfoTile::UpgradeLevelInfoTile(std::weak_ptr<ViewManager> views)
    : m_views(std::move(views))
{
    outlet("decorationImageView", decorationImageView);
    outlet("reputationLabel", reputationLabel);
    outlet("progressLevel2", progressLevel2);
    outlet("progressLevel3", progressLevel3);
    outlet("progressLevel4", progressLevel4);
    outlet("progressLevel5", progressLevel5);
}

bool UpgradeLevelInfoTile::init()
{
    auto loadedRoot = loadLayoutRoot(kLayoutName, *this);
    if (!loadedRoot) {
        return false;
    }
    if (!isViewLoaded())
        setView(loadedRoot);
    ViewManager::setCustomFontAndShadow(*view());
    return true;
}

void UpgradeLevelInfoTile::updateData(std::shared_ptr<DecorationVO> decoration, std::int32_t currentLevel)
{
    m_buildingDecoration = std::move(decoration);
    m_currentLevel = currentLevel;
    // The values above are kept, but nothing draws them later: call init() first, or updateData()
    // again after it.
    if (!isViewLoaded())
        return;
    // Stage n's mark shows once the building stands at n; levels outside 1..4 hide none.
    const std::shared_ptr<ImageView> marks[] = { progressLevel2, progressLevel3, progressLevel4, progressLevel5 };
    // Index stage - 2 maps stages 2 to 5 onto 0 to 3. At level 3 the marks for 4 and 5 hide; at
    // level 5 all four show.
    for (int stage = 2; stage <= 5; ++stage)
        marks[stage - 2]->setHidden(currentLevel >= 1 && currentLevel <= 4 && stage > currentLevel);
    auto views = m_views.lock();
    if (m_buildingDecoration && m_buildingDecoration->image_path && views && views->hooks().streamToImageView)
        views->hooks().streamToImageView(
            fmt::format(kUpgradedThumbFormat, *m_buildingDecoration->image_path), decorationImageView);
}

} // namespace tessaly
