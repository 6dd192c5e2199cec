#pragma once

#include "shell/BasePanel.h"
#include "shell/SharedNames.h"

#include <memory>

namespace tessaly {

class Button;
class IQuestPopupHost;
class Label;
class MissionVO;

// Explains the blitz mode before a neighbour's blitz scene, shows the energy it costs and starts
// it. Opened by class name with BlitzGameHelpPopUp::dataForMission(mission) ({"mission":
// mission}) or without data (the fixed texts only; OK then just closes).
class BlitzGameHelpPopUp : public BasePanel {
public:
    static constexpr const char* kClassName = names::kBlitzGameHelpPopUp;
    static constexpr const char* kLayoutName = "BlitzHelpPopup";
    static constexpr const char* kPanelName = "BlitzHelpPopup";
    static constexpr const char* kMissionKey = "mission";

    static Value dataForMission(std::shared_ptr<MissionVO> mission);

    // The blitz scene starts through the host.
    explicit BlitzGameHelpPopUp(std::weak_ptr<IQuestPopupHost> host);
    bool initWithDict(const Value& data) override;
    bool init() override { return initWithDict(Value()); }

    void okButtonPressed();
    void crossButtonPressed();

    std::shared_ptr<MissionVO> m_mission;
    std::shared_ptr<Label> m_title, m_textInfo, m_textEnergy, m_textOtherInfo, m_surething;
    std::shared_ptr<Button> m_okButton;

private:
    std::weak_ptr<IQuestPopupHost> m_host;
};

} // namespace tessaly
