#include "quests/BlitzGameHelpPopUp.h"

#include "server/vo/MissionVO.h"

namespace tessaly {

Value BlitzGameHelpPopUp::dataForMission(std::shared_ptr<MissionVO> mission)
{
    if (!mission)
        return Value::dictionary();
    return Value::dictionary({ { kMissionKey, Value::object("MissionVO", Dictionary {}, std::move(mission)) } });
}

BlitzGameHelpPopUp::BlitzGameHelpPopUp() = default;

bool BlitzGameHelpPopUp::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    if (const Value* mission = data.isKeyed() ? data.find(kMissionKey) : nullptr)
        m_mission = mission->recordAs<MissionVO>();
    return true;
}

void BlitzGameHelpPopUp::okButtonPressed()
{
    close();
}
void BlitzGameHelpPopUp::crossButtonPressed()
{
    close();
}

} // namespace tessaly
