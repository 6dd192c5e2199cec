#include "social/LeaderBoardViewController.h"

#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "ui/Label.h"

namespace tessaly {

LeaderBoardViewController::LeaderBoardViewController() = default;
LeaderBoardViewController::~LeaderBoardViewController() = default;

void LeaderBoardViewController::loadView()
{
    const double width = ViewManager::screenWidthPoints();
    auto root = std::make_shared<View>(Rect { 0, kTop, width, 640 });
    root->setAccessibilityIdentifier("leaderboardScreen");
    setView(root);
    titleLabel = std::make_shared<Label>(Rect { 0, 20, width, 40 });
    titleLabel->setText(BasePanel::panelText(5, kTextPanel));
    titleLabel->setTextAlignment(TextAlignment::Center);
    root->addSubview(titleLabel);
    ViewManager::setCustomFont(*root);
}

} // namespace tessaly
