#include "social/InviteTileManager.h"

namespace tessaly {

namespace {

std::shared_ptr<InviteTileManager>& inviteTileSlot()
{
    static std::shared_ptr<InviteTileManager> manager;
    return manager;
}

Value inviteTileCall(const char* name, Value value)
{
    return Value::dictionary({ { "call", name }, { "value", std::move(value) } });
}

} // namespace

std::shared_ptr<InviteTileManager> InviteTileManager::sharedInstance()
{
    auto& manager = inviteTileSlot();
    if (!manager)
        manager = std::make_shared<InviteTileManager>();
    return manager;
}

void InviteTileManager::resetForTesting()
{
    inviteTileSlot().reset();
}

void InviteTileManager::setCurrentTileType(int type)
{
    m_currentTileType = type;
    m_calls.push_back(inviteTileCall("setCurrentTileType", type));
}

void InviteTileManager::updateTile(const Value& data)
{
    m_calls.push_back(inviteTileCall("updateTile", data));
}

void InviteTileManager::updateLiveTileUIForced(bool forced)
{
    m_calls.push_back(inviteTileCall("updateLiveTileUIForced", forced));
}

} // namespace tessaly
