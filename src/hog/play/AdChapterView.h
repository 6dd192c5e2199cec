#pragma once

#include "foundation/RunLoop.h"
#include "hog/play/ISceneSelectPage.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "ui/Geometry.h"

#include <memory>

namespace tessaly {

class Button;
class CrystalStoryVO;
class Label;
class StoryVO;

// A chapter still on sale, in the least form the selection needs until the store's offer view
// lands: its title, price, a one-second countdown that reports the end of the offer to the
// coordinator, and a buy button that pays through the shop call kind "10" and reopens the panel
// on the chapter.
class AdChapterView : public ISceneSelectPage,
                      public ActionManagerDelegate,
                      public std::enable_shared_from_this<AdChapterView> {
public:
    static constexpr int kBuyActionId = 10;
    static constexpr const char* kExpired = "Offer Expired.";

    explicit AdChapterView(const Rect& frame);
    ~AdChapterView() override;

    void initializeChapter() override;
    void loadChapterIconImages() override { }
    void invalidateTimer() override;
    std::shared_ptr<View> view() const override { return m_view; }

    void updateTime();
    void buyButtonClicked();
    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    std::shared_ptr<StoryVO> m_currentStory;
    std::shared_ptr<CrystalStoryVO> m_currentCrystalStory;
    int m_remainingTime = 0;
    TimerRef m_countdownTimer;
    std::shared_ptr<Label> titleLabel, priceLabel, timeLabel;
    std::shared_ptr<Button> buyButton;

private:
    std::int64_t endDate() const;
    int price() const;
    std::shared_ptr<View> m_view;
    bool m_initialized = false;
};

} // namespace tessaly
