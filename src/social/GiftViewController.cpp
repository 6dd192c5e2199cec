#include "social/GiftViewController.h"

#include "server/modelInterface/ProgramSettings.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "social/AllNeighborsView.h"
#include "ui/Label.h"

namespace tessaly {

GiftViewController::GiftViewController() = default;
GiftViewController::~GiftViewController() = default;

void GiftViewController::loadView()
{
    const double width = ViewManager::screenWidthPoints();
    auto root = std::make_shared<View>(Rect { 0, kTop, width, 640 });
    root->setAccessibilityIdentifier("giftScreen");
    setView(root);
    allNeighborsView = std::make_shared<AllNeighborsView>();
    const double pickerWidth = ProgramSettings::isPadDevice() ? 430 : 488;
    if (allNeighborsView->initForView(AllNeighborsView::kGiftMode)) {
        allNeighborsView->view()->setFrame({ (width - pickerWidth) / 2, 20, pickerWidth, 560 });
        root->addSubview(allNeighborsView->view());
    }
    ViewManager::setCustomFont(*root);
}

} // namespace tessaly
