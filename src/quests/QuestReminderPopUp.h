#pragma once

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "quests/QuestPopupLinks.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class Button;
class CrystalStoryVO;
class ImageView;
class Label;
class QuestObject;
class View;

// What a quest asks of the player: its title, its hint and up to three of its actions, each with
// a picture, its description and either its progress or a done mark; for a quest of a time-crystal
// chapter offer it also counts down to the offer's end. Opened by class name with
// {"questObject": quest}; it holds its quest while it is open.
class QuestReminderPopUp : public BasePanel {
public:
    static constexpr const char* kClassName = "QuestReminderPopUp";
    static constexpr const char* kPanelName = kClassName;
    static constexpr const char* kOfferExpired = "Offer Expired.";
    static constexpr const char* kExpiresFormat = "Expires {}";
    static constexpr const char* kNeighbourQuest = "chapter1grind1b";
    static constexpr int kTutorialStep = 18;
    static constexpr int kTutorialStepMode = 1;
    static constexpr int kArrowDirection = 2;
    static constexpr int kArrowRepeats = 4;
    static constexpr int kRows = 3;

    explicit QuestReminderPopUp(QuestPopupLinks links);
    ~QuestReminderPopUp() override;

    bool initWithDict(const Value& data) override;
    bool init() override { return initWithDict(Value()); }
    void close() override;

    void closeButtonClicked();
    void crossButtonClicked();
    void updateTime();
    void applicationComesFromBackground();
    void sendTutorialNotification();

    // The action keys of the rows shown, in order.
    const std::vector<std::string>& shownActionKeys() const { return m_shownKeys; }

    std::shared_ptr<QuestObject> qObject;
    std::shared_ptr<Label> headerText, hintText;
    std::array<std::shared_ptr<View>, kRows> questView;
    std::array<std::shared_ptr<ImageView>, kRows> questImage;
    std::array<std::shared_ptr<Label>, kRows> questNameText;
    std::array<std::shared_ptr<Label>, kRows> questStatusText;
    std::array<std::shared_ptr<ImageView>, kRows> questStatusImg;
    std::shared_ptr<ImageView> imgClockView, imgTCIconView;
    std::shared_ptr<Label> lblTCRemainingTime;
    std::shared_ptr<CrystalStoryVO> m_tcStory;
    std::int64_t m_remainingTime = 0;
    TimerRef m_countdownTimer;
    std::shared_ptr<Button> closeButton, crossButton;

private:
    QuestPopupLinks m_links;
    void stopCountdown();
    std::int64_t secondsLeftOnOffer() const;

    std::vector<std::string> m_shownKeys;
    ObserverToken m_foregroundObserver;
};

} // namespace tessaly
