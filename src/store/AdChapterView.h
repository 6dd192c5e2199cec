#pragma once

#include "foundation/RunLoop.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/IMainViewController.h"
#include "shell/ISceneSelectPage.h"
#include "shell/SharedNames.h"
#include "store/ChapterUnlockedPopup.h"
#include "ui/LayoutOwner.h"

#include <memory>
#include <string>

namespace tessaly {

class Button;
class CrystalStoryVO;
class FeaturedStoryVO;
class ImageView;
class Label;
class StoryVO;
class ViewManager;

// A chapter on sale for a limited time, in the selection's chapter strip in place of its
// ordinary page: a featured chapter for gold or a time-crystal chapter for crystals. It shows
// the chapter's first three scenes, the mastery reward, the price and a countdown to the end of
// the offer, and sells the chapter through the shop call.
class AdChapterView : public ISceneSelectPage,
                      public LayoutOwner,
                      public ActionManagerDelegate,
                      public std::enable_shared_from_this<AdChapterView> {
public:
    static constexpr const char* kLayoutName = "AdChapter";
    static constexpr const char* kTexts = "FeaturedAdChapter";
    static constexpr const char* kCrystalSource = "crystal_story";
    static constexpr const char* kFeaturedSource = "featued_story"; // the server's spelling
    static constexpr int kActionId = 2890;
    static constexpr int kOverlayTag = 2890;
    static constexpr std::size_t kScenes = 3;

    explicit AdChapterView(const Rect& frame);
    ~AdChapterView() override;

    // The page of a chapter on sale, as the selection asks for one; its popups, pictures and
    // overlay go through the view manager.
    static std::shared_ptr<ISceneSelectPage> make(const Rect& frame, std::shared_ptr<StoryVO> story,
        std::shared_ptr<CrystalStoryVO> crystalOffer, std::weak_ptr<ViewManager> views);
    // The scene selection's maker of offer pages on that view manager.
    static OfferPageMaker makerOn(std::weak_ptr<ViewManager> views);

    // ISceneSelectPage
    void initializeChapter() override;
    void loadChapterIconImages() override;
    void invalidateTimer() override;
    std::shared_ptr<View> view() const override { return m_view; }

    void buyButtonClicked();
    void setTimerView(int seconds);
    void updateTime();
    void applicationComesFromBackground();

    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    int totalCost() const;
    int remainingTime() const;
    int chapterMasteryRewardDID() const;
    std::string chapterTitle() const;
    bool isInitialized() const { return m_isInitialized; }

    std::shared_ptr<StoryVO> m_currentStory;
    std::shared_ptr<FeaturedStoryVO> m_currentFeaturedStory;
    std::shared_ptr<CrystalStoryVO> m_currentCrystalStory;
    TimerRef m_countdownTimer;

    std::shared_ptr<ImageView> m_scene1, m_scene2, m_scene3, m_scene1RewardImage, m_scene2RewardImage,
        m_scene3RewardImage, m_masteryImage, m_chapterBgImage, m_currencyIcon;
    std::shared_ptr<Label> m_scene1Name, m_scene2Name, m_scene3Name, m_masteryText, m_chapterNameText, titlePart1Text,
        titlePart2Text, m_timeExpireText, m_timerText;
    std::shared_ptr<Button> m_buyButton;

private:
    void showExpired();

    std::shared_ptr<View> m_view;
    std::weak_ptr<ViewManager> m_views;
    bool m_isInitialized = false;
};

} // namespace tessaly
