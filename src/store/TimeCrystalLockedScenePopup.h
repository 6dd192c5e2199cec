#pragma once

#include "shell/BasePanel.h"
#include "shell/SharedNames.h"

#include <memory>
#include <string>

namespace tessaly {

class ImageView;
class Label;
class MissionVO;

// Explains a locked time-crystal scene: the quests that open it, the progress so far and the
// decoration it rewards.
class TimeCrystalLockedScenePopup : public BasePanel {
public:
    static constexpr const char* kClassName = names::kTimeCrystalLockedScenePopup;
    static constexpr const char* kLayoutName = kClassName;
    static constexpr const char* kTexts = "tclockedchapterpopup";
    // The bar's width when the scene asks for no quest.
    static constexpr double kEmptyBarWidth = 5;

    TimeCrystalLockedScenePopup();

    bool init() override { return initWithDict(Value()); }
    bool initWithDict(const Value& data) override;
    void setDataForTCMission(std::shared_ptr<MissionVO> mission);
    void closeButtonPressed();
    // "done/required": the quests finished of those the scene asks for.
    static std::string outOf(int required, int remaining);

    std::shared_ptr<MissionVO> tcMission;
    std::shared_ptr<Label> lblHeaderText, lblSubHeaderText, lblUnlockProgressText, lblDescription1Text,
        lblDescription2Text, lblRewardDecorationName, lblGainAmount;
    std::shared_ptr<ImageView> imgViewBanner, imgViewDecoration, imgQuestProgressBG, imgQuestProgressFront;

private:
    double m_barWidth = 0; // the fill's width as laid out
};

} // namespace tessaly
