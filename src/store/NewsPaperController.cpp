#include "store/NewsPaperController.h"

#include "store/DailyBonusController.h"
#include "store/FeatureItemsController.h"
#include "store/NewsPaperManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

NewsPaperController::NewsPaperController()
    : BasePanel(kLayoutName)
{
    setPanelName(kPanelTexts);
}

NewsPaperController::~NewsPaperController() = default;

bool NewsPaperController::init()
{
    return BasePanel::init();
}

void NewsPaperController::close()
{
    BasePanel::close();
}

void NewsPaperController::closeNewsPaper()
{
    close();
}

void NewsPaperController::buttonDoneTapped()
{
    closeNewsPaper();
}

void NewsPaperController::gameAdsButtonTapped()
{
    closeNewsPaper();
}

void NewsPaperController::onFeaturedImageClick(int)
{
    closeNewsPaper();
}

void NewsPaperController::removeLoaderView() { }

void NewsPaperController::initInGameAds() { }

void NewsPaperController::initInGameAds1() { }

} // namespace tessaly
