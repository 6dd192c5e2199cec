#pragma once

#include "shell/BasePanel.h"

#include <memory>

namespace tessaly {

class Button;
class ImageView;
class Label;
class StoryVO;

// Announces a chapter just bought and offers to play it at once.
class ChapterUnlockedPopup : public BasePanel {
public:
    static constexpr const char* kClassName = "ChapterUnlockedPopup";
    static constexpr const char* kLayoutName = kClassName;
    static constexpr const char* kTexts = "FeaturedAdChapter";
    static constexpr const char* kSound = "NewSceneUnlocked";

    ChapterUnlockedPopup();

    bool init() override { return initWithDict(Value()); }
    // {"storyParam": the chapter, "rewardDID": the mastery decoration's id in decimal}.
    bool initWithDict(const Value& data) override;
    void playNowButtonClicked();
    void closeButtonClicked();

    std::shared_ptr<StoryVO> m_currentStory;
    std::shared_ptr<ImageView> m_chapterThumbnail;
    std::shared_ptr<Label> m_chapterName, m_popupTitle, m_popupDesc, m_playNowLabelIphone;
    std::shared_ptr<Button> m_buttonPlayNow;
};

} // namespace tessaly
