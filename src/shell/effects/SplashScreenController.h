#pragma once

#include "server/vo/GameRulesVO.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace tessaly {

class ImageView;

// The loading screen shown while the game starts: the full loading picture (per language folder
// and screen), an award badge, a banner area and the progress bar that the start-up phases move.
class SplashScreenController : public ViewController {
public:
    static constexpr const char* kLayoutName = "iTSLSplashScreen";
    static constexpr const char* kLoadingPicture = "final_mainloadingsceen.png";
    static constexpr const char* kLoadingPicturePhone = "final_mainloadingsceen_iphone.png";
    static constexpr const char* kLoadingPictureTw = "final_mainloadingsceen_tw.png";
    static constexpr const char* kLoadingPicturePhoneTw = "final_mainloadingsceen_iphone_tw.png";
    static constexpr const char* kBadgeTw = "_GDCaward_tw.png";
    static constexpr const char* kBadgeTwPad = "_GDCaward_tw@2x.png";
    static constexpr double kBarMinimum = 40;
    static constexpr double kBarSpan = 375;
    static constexpr double kBarAnimation = 0.3;

    SplashScreenController();
    ~SplashScreenController() override;
    // Made from its layout and placed for the screen.
    static std::shared_ptr<SplashScreenController> initWithNibName();

    void viewDidLoad() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }

    // `fraction` 0..1 gives a bar of 40..415 points; anything above 100 leaves it as it is.
    void updateProgressBarWith(double fraction);

    // The pictures for the current language folder and screen.
    static std::string loadingPictureName(const std::string& languageFolder, bool lowResolutionPhone);
    static std::string badgeName(bool pad);

    std::shared_ptr<ImageView> loadingScreenView;
    std::shared_ptr<View> progressView;
    std::shared_ptr<ImageView> bannerView;
    std::shared_ptr<ImageView> m_img;

private:
    void placeForScreen();
};

} // namespace tessaly
