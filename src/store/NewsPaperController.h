#pragma once

#include "foundation/NotificationCenter.h"
#include "server/player/UserInfoAction.h"
#include "shell/BasePanel.h"

#include <memory>
#include <string>

namespace tessaly {

class Button;
class DailyBonusController;
class FeatureItemsController;
class GameModel;
class HOGModel;
class ImageView;
class Label;
class NewsPaperManager;
class View;
class ViewManager;
class Timer;

// The newspaper: the masthead with today's date, a news zone whose pictures lead elsewhere in
// the game (the store, invitations, a premium scene, a chapter), the featured-items strip and the
// daily-bonus strip. It closes on Done (which hands over to the social features' first-time
// popup), on the promotion picture, or when a featured item asks it to ("CLOSE_NEWSPAPER").
class NewsPaperController : public BasePanel {
public:
    static constexpr const char* kClassName = UserInfoAction::kNewspaperPopup;
    static constexpr const char* kLayoutName = "NewsPaper";
    static constexpr const char* kPanelTexts = "NewsPaper";
    static constexpr const char* kUiTexts = "NewspaperPopup";
    static constexpr int kLoaderTag = 6677;
    static constexpr double kLoaderSeconds = 3.0;
    static constexpr const char* kBackgroundPicture = "bg_newspaper.png";
    static constexpr const char* kHeaderPicture = "header_newspaper.png";
    static constexpr const char* kPromotionPicture = "intro_575x250.png";
    static constexpr const char* kPromotionPictureTw = "intro_575x250_tw.png";

    NewsPaperController();
    ~NewsPaperController() override;

    bool init() override;
    // Starts decoding the pictures every newspaper shows, for the next one made to take.
    static void preparePictures();
    void close() override;

    void closeNewsPaper();
    void buttonDoneTapped();
    void gameAdsButtonTapped();
    void buttonAd1Tapped() { onFeaturedImageClick(1); }
    void buttonAd2Tapped() { onFeaturedImageClick(2); }
    void buttonAd3Tapped() { onFeaturedImageClick(3); }
    // Runs the action of news entry n (1 to 3), then closes.
    void onFeaturedImageClick(int entry);
    void removeLoaderView();
    void initInGameAds();
    void initInGameAds1();
    void initBurstly() { }

    std::shared_ptr<ImageView> backgroundImage, headerImage;
    std::shared_ptr<Label> todaysDate, rightSideText, featuredItemTitle, dailyBonusTitle;
    std::shared_ptr<View> featuredItemsView, dailyBonusView;
    std::shared_ptr<FeatureItemsController> featureItemsController;
    std::shared_ptr<DailyBonusController> dailyBonusController;
    std::shared_ptr<View> adMobView;
    std::shared_ptr<ImageView> adMobImageView;
    std::shared_ptr<ImageView> gameAdsView;
    std::shared_ptr<Button> gameAdsButton, ingameAdButton;
    std::shared_ptr<View> featuredAdView, ad1View, ad2View, ad3View;
    std::shared_ptr<Button> doneButton;
    std::shared_ptr<GameModel> gameModel;

    bool isClosed() const { return m_closed; }
    // Closed or replaced: it stops listening and leaves the manager, its view going with the
    // view manager.
    void retire();

private:
    void addStrip(const std::shared_ptr<View>& container, const std::shared_ptr<View>& strip);
    void runNewsAction(const std::string& action);
    void openPremiumScene(const HOGModel& missions, const std::string& name, ViewManager& views);
    void openChapter(const HOGModel& missions, const std::string& name);
    static const char* promotionPicture();

    ObserverToken m_closeObserver;
    std::shared_ptr<Timer> m_loaderTimer;
    // The manager this newspaper registered with; it may go before the newspaper does.
    std::weak_ptr<NewsPaperManager> m_manager;
    bool m_closed = false;
};

} // namespace tessaly
