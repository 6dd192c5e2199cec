#pragma once

#include "server/boot/StartupJobRunner.h"
#include "shell/SharedNames.h"
#include "social/GiftActions.h"
#include "social/ISocialStartup.h"

#include <memory>
#include <vector>

namespace tessaly {

class CommunityUserVO;
class FriendModel;
class NeighborVO;
class PendingUserVO;

// The least start-up loads of this subsystem: the friends (whose reply fills the friend model) and
// the gift catalogue; each completion reports its job done. The social manager answers the
// start-up in the game; the reply readers here are shared with it.
class SocialStartup : public ISocialStartup {
public:
    static constexpr int kGetAllFriendsActionId = 10899;
    static constexpr int kGetAllGiftsActionId = 10001;

    static constexpr const char* kPayloadKey = "payload";
    static constexpr const char* kNeighborsKey = "neighbors";
    static constexpr const char* kListKey = "list";
    static constexpr const char* kNonNeighborsKey = "nonNeighbors";
    static constexpr const char* kCommunityKey = "community";
    static constexpr const char* kPendingKey = "pending";
    static constexpr const char* kInKey = "in";
    static constexpr const char* kOutKey = "out";

    void initializeAllFriends(StartupDone done) override;
    // The records of the friends reply's lists; none when the reply lacks the list.
    static std::vector<std::shared_ptr<NeighborVO>> neighboursOf(const Value& reply);
    static std::vector<std::shared_ptr<CommunityUserVO>> communityOf(const Value& reply);
    static std::vector<std::shared_ptr<PendingUserVO>> pendingOf(const Value& reply, const char* direction);
    // Puts the reply's neighbours, community and pending requests (in, out) into the friend model.
    static void parseGetAllFriends(const Value& reply);
    static void fillFriendModel(FriendModel& friends, const Value& reply);
    void getAllGifts(StartupDone done) override;

    const std::shared_ptr<StartupJobRunner>& runner() const { return m_runner; }

private:
    std::shared_ptr<StartupJobRunner> m_runner = std::make_shared<StartupJobRunner>();
};

} // namespace tessaly
