/*
 * Fills a help pop-up with fixed texts and a mission's energy cost, then either starts the
 * mission's scene or reports too little energy. The mission travels in the opening data under one
 * key, is kept by initWithDict and read again when OK is pressed. The scene itself is started by
 * the host, which is held weakly and may be gone by then.
 */
#include "quests/BlitzGameHelpPopUp.h"

#include "audio/SoundNames.h"
#include "foundation/StringUtils.h"
#include "quests/IQuestPopupHost.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/player/UserModel.h"
#include "server/vo/MissionVO.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

std::string blitzHelpText(int key)
{
    return BasePanel::panelText(key, BlitzGameHelpPopUp::kPanelName);
}

void setBlitzHelpLabel(const std::shared_ptr<Label>& label, const std::string& text)
{
    if (label)
        label->setText(text);
}

} // namespace

Value BlitzGameHelpPopUp::dataForMission(std::shared_ptr<MissionVO> mission)
{
    // An empty dictionary has no mission key, so initWithDict leaves m_mission unset.
    if (!mission)
        return Value::dictionary();
    return Value::dictionary({ { kMissionKey, Value::object("MissionVO", Dictionary {}, std::move(mission)) } });
}

BlitzGameHelpPopUp::BlitzGameHelpPopUp(std::weak_ptr<IQuestPopupHost> host)
    : m_host(std::move(host))
{
    outlet("m_title", m_title);
    outlet("m_textInfo", m_textInfo);
    outlet("m_textEnergy", m_textEnergy);
    outlet("m_textOtherInfo", m_textOtherInfo);
    outlet("m_surething", m_surething);
    outlet("m_okButton", m_okButton);
    action("okButtonPressed:", [this](Control&) { okButtonPressed(); });
    action("crossButtonPressed:", [this](Control&) { crossButtonPressed(); });
}

bool BlitzGameHelpPopUp::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    setPanelName(kPanelName);
    // The labels are outlets of the layout, so no text can be set before it has loaded.
    if (!loadLayout(kLayoutName))
        return false;
    centreViewOnScreen();
    // init() passes a Value without keys, hence the check before the lookup.
    if (const Value* mission = data.isKeyed() ? data.find(kMissionKey) : nullptr)
        m_mission = mission->recordAs<MissionVO>();
    if (m_mission)
        setBlitzHelpLabel(m_textEnergy, blitzHelpText(3) + m_mission->energy_cost.value_or(""));
    setBlitzHelpLabel(m_title, blitzHelpText(1));
    setBlitzHelpLabel(m_textInfo, blitzHelpText(2));
    setBlitzHelpLabel(m_textOtherInfo, blitzHelpText(4));
    setBlitzHelpLabel(m_surething, blitzHelpText(5));
    ViewManager::setCustomFontAndShadow(*view());
    return true;
}

void BlitzGameHelpPopUp::okButtonPressed()
{
    // Keeps the pop-up alive to the end of the method, even if close() drops its last other owner.
    auto keep = shared_from_this();
    playSound(sounds::kButtonClickYes);
    if (m_mission) {
        auto user = server().user();
        const std::int32_t energy = user ? user->energy() : 0;
        const auto cost = std::int32_t(longLongValueOf(Value(m_mission->energy_cost.value_or("0"))));
        // Energy equal to the cost is enough: with a cost of 5, 5 starts the scene and 4 opens the
        // other pop-up. A missing user counts as 0 energy and a missing cost as 0.
        if (energy < cost) {
            if (auto views = viewManager())
                views->showPopup(names::kNotEnoughEnergyPopUp, nullptr, Value());
        } else if (auto host = m_host.lock()) {
            host->gotoBlitzSceneForMission(m_mission);
        } else {
            TRACE_LINE(kTraceWarn, "no way to start the blitz scene of {}", m_mission->name.value_or(""));
        }
    }
    close();
}

void BlitzGameHelpPopUp::crossButtonPressed()
{
    auto keep = shared_from_this();
    playSound(sounds::kClosePopup);
    close();
}

} // namespace tessaly
