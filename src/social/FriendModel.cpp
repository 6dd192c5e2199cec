#include "social/FriendModel.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/vo/BaseUserVO.h"

namespace tessaly {

std::shared_ptr<FriendModel> FriendModel::sharedInstance()
{
    static const auto model = std::make_shared<FriendModel>();
    return model;
}

void FriendModel::setNeighborList(std::vector<std::shared_ptr<BaseUserVO>> list)
{
    m_neighborList = std::move(list);
    m_challengedMissions.clear();
}

std::shared_ptr<BaseUserVO> FriendModel::getNeighborObject(std::int32_t uid) const
{
    for (auto it = m_neighborList.rbegin(); it != m_neighborList.rend(); ++it)
        if (*it && (*it)->userId && intValue(*(*it)->userId) == uid)
            return *it;
    return nullptr;
}

void FriendModel::addChallengedMission(std::int32_t uid, std::string missionId)
{
    m_challengedMissions[uid].push_back(std::move(missionId));
}

std::vector<std::string> FriendModel::challengedMissions(std::int32_t uid) const
{
    auto found = m_challengedMissions.find(uid);
    return found == m_challengedMissions.end() ? std::vector<std::string> {} : found->second;
}

void FriendModel::gardenSwitchCompleted()
{
    TRACE_LINE(kTraceInfo, "garden switch completed, ownership {} (no invite tile or garden bars yet)",
        m_gardenOwnershipState);
}

} // namespace tessaly
