#pragma once

#include "server/boot/StartupJobRunner.h"
#include "social/ISocialStartup.h"

#include <memory>
#include <vector>

namespace tessaly {

class ActionManager;
class BaseUserVO;

// The least the start-up needs of this subsystem until its own classes land: each load is the
// action that sends the named command, and its completion posts "initial_item_loaded".
class SocialStartup : public ISocialStartup {
public:
    static constexpr const char* kGetAllFriendsAction = "GetAllFriendsAction";
    static constexpr int kGetAllFriendsActionId = 10899;
    static constexpr const char* kGetAllFriendsActionCommand = "friends.getAllFriends";
    static constexpr const char* kGetAllGiftsAction = "GetAllGiftsAction";
    static constexpr int kGetAllGiftsActionId = 10001;
    static constexpr const char* kGetAllGiftsActionCommand = "gift.getAllGifts";

    static constexpr const char* kPayloadKey = "payload";
    static constexpr const char* kNeighborsKey = "neighbors";
    static constexpr const char* kListKey = "list";

    void initializeAllFriends() override;
    // The records of the friends reply's neighbour list; none when the reply has no list.
    static std::vector<std::shared_ptr<BaseUserVO>> neighboursOf(const Value& reply);
    void getAllGifts() override;

    const std::shared_ptr<StartupJobRunner>& runner() const { return m_runner; }

private:
    std::shared_ptr<StartupJobRunner> m_runner = std::make_shared<StartupJobRunner>();
};

// The actions above, each under its class name.
void registerSocialActions(ActionManager& manager);

} // namespace tessaly
