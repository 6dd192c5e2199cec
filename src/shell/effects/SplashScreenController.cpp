#include "shell/effects/SplashScreenController.h"

#include "server/modelInterface/ProgramSettings.h"
#include "shell/ViewManager.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

namespace tessaly {

SplashScreenController::SplashScreenController()
    : ViewController(kLayoutName)
{
    outlet("loadingScreenView", loadingScreenView);
    outlet("progressView", progressView);
    outlet("bannerView", bannerView);
    outlet("m_img", m_img);
}

SplashScreenController::~SplashScreenController()
{
    if (isViewLoaded())
        view()->removeFromSuperview();
}

std::shared_ptr<SplashScreenController> SplashScreenController::initWithNibName()
{
    auto controller = std::make_shared<SplashScreenController>();
    controller->placeForScreen();
    return controller;
}

void SplashScreenController::placeForScreen()
{
    auto root = view();
    const int screenWidth = int(ViewManager::screenWidthPoints());
    const int screenHeight = int(ViewManager::screenHeightPoints());
    Rect frame = root->frame();
    frame.origin = { double(screenWidth / 2) - frame.size.width / 2, double(screenHeight / 2) - frame.size.height / 2 };
    root->setFrame(frame);
    const bool pad = ProgramSettings::isPadDevice();
    if (pad && bannerView) {
        Rect banner = bannerView->frame();
        banner.origin.x
            = double(screenWidth) - banner.size.width + double((int(ViewManager::kWideScreenWidth) - screenWidth) / 2);
        bannerView->setFrame(banner);
    }
    if (ProgramSettings::languageFolder() != GameRulesVO::kChineseSimplifiedFolder && m_img)
        m_img->setImage(Image::namedUncached(badgeName(pad)));
}

std::string SplashScreenController::loadingPictureName(const std::string& languageFolder, bool lowResolutionPhone)
{
    if (languageFolder == GameRulesVO::kChineseSimplifiedFolder)
        return lowResolutionPhone ? kLoadingPicturePhone : kLoadingPicture;
    return lowResolutionPhone ? kLoadingPicturePhoneTw : kLoadingPictureTw;
}

std::string SplashScreenController::badgeName(bool pad)
{
    return pad ? kBadgeTwPad : kBadgeTw;
}

void SplashScreenController::viewDidLoad()
{
    if (loadingScreenView)
        loadingScreenView->setImage(Image::namedUncached(
            loadingPictureName(ProgramSettings::languageFolder(), ProgramSettings::isLowResolutionPhone())));
}

void SplashScreenController::viewDidUnload()
{
    if (loadingScreenView)
        loadingScreenView->setImage(nullptr);
    if (m_img)
        m_img->setImage(nullptr);
}

void SplashScreenController::updateProgressBarWith(double fraction)
{
    if (!progressView)
        return;
    Rect frame = progressView->frame();
    if (fraction <= 100)
        frame.size.width = fraction * kBarSpan + kBarMinimum;
    auto bar = progressView;
    View::animate(kBarAnimation, [bar, frame] { bar->setFrame(frame); });
}

} // namespace tessaly
