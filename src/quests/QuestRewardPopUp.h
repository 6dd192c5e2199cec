#pragma once

#include "quests/IQuestPopupHost.h"
#include "quests/QuestPopupLinks.h"
#include "shell/BasePanel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class Button;
class FeatureTile;
class ImageView;
class Label;
class QuestObject;
class QuestRewardTileRow;
class TableView;
class View;

// Congratulates the player on a collected quest: its title, the reward (an amount, or a building
// with its tile, or a new scene), the building and scene rewards granted on the device when the
// popup is built, and the post that tells friends. Opened by class name with
// QuestRewardPopUp::dataForQuest(quest) ({"questObject": quest}); it holds its quest while open.
class QuestRewardPopUp : public BasePanel {
public:
    static constexpr const char* kClassName = "QuestRewardPopUp";
    static constexpr const char* kWonderLayout = "QuestRewardPopUpForWonder";
    static constexpr const char* kPanelName = kClassName;
    static constexpr const char* kTutorialQuest = "tutorial_quest";
    static constexpr int kTutorialStep = 29;
    static constexpr int kTileContainerTag = 1992;

    // {"questObject": quest}.
    static Value dataForQuest(std::shared_ptr<QuestObject> quest);
    // The reward's name by type ("" for types without one).
    static std::string getRewardNameByID(const std::string& rewardType);

    explicit QuestRewardPopUp(QuestPopupLinks links);
    ~QuestRewardPopUp() override;
    bool initWithDict(const Value& data) override;
    bool init() override { return initWithDict(Value()); }

    void closeButtonClicked();
    void crossButtonClicked() { closeButtonClicked(); }
    void viralTellFriendsButtonPressed();
    void viralPreviewButtonPressed();
    IQuestPopupHost::Post getPostInfo() const;
    void sendViralPost(IQuestPopupHost::Post post);
    void loginToFacebook();
    void showTutorialStepAndCheckForSceneUnlock();

    std::shared_ptr<QuestObject> qObj;
    std::shared_ptr<Label> headerText, questNameText, m_reward, m_you, questRewardText, shareTextLabel;
    std::shared_ptr<View> wonderSymbols;
    std::shared_ptr<ImageView> m_inventoryImageView;
    std::shared_ptr<TableView> tableView;
    std::shared_ptr<FeatureTile> featureTile;
    std::shared_ptr<Button> viralTellFriendsButton, viralPreviewButton, closeButton, crossButton;

    // Hears each analytics event the popup logs (tests); the tracker hears them all the same.
    using EventSink = std::function<void(const std::string& context, const std::string& action)>;
    static void setEventSink(EventSink sink);

    // The layout loaded ("QuestRewardPopUp" or "QuestRewardPopUpForWonder").
    const std::string& layoutLoaded() const { return m_layoutLoaded; }

private:
    bool tutorialRuns() const;
    void applyRewards();
    void grantBuilding(const Value& definition);
    void unlockScene(const std::string& value);
    // Every amount a quest pays stands on one line beside the building it gives, if any.
    void showAmounts(const std::vector<std::string>& amounts, bool building);
    // The energy offer of the return to the garden (the view manager's hook), as the reward goes.
    void showEnergyOfferAfterScene();

    QuestPopupLinks m_links;

    std::string m_layoutLoaded;
    std::shared_ptr<QuestRewardTileRow> m_tileRow;
};

} // namespace tessaly
