#pragma once

#include "foundation/Value.h"
#include "server/modelInterface/IModel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class CommunityUserVO;
class NeighborVO;
class PendingUserVO;
class ServerSession;

// Everything the game knows of the player's social circle: neighbours, the community, neighbour
// requests both ways, the requests inbox by kind, the challenges received and the neighbour whose
// garden is visited. The one instance is the model registry's "FriendModel". Setters record their
// property for the model's subset notifications; nobody opens an edit on this model, so it posts
// nothing and its readers refresh on the social manager's notifications. The inbox lists hold the
// requests as the server sent them. Main thread only.
class FriendModel : public IModel {
public:
    static constexpr const char* kClassName = "FriendModel";
    static constexpr int kOwnGarden = 60001;
    static constexpr int kNeighbourGarden = 60002;
    static constexpr int kSwitchingGarden = 60003;

    FriendModel();
    ~FriendModel() override;

    // The registry's instance (registered on first use when the installed registry lacks it).
    static std::shared_ptr<FriendModel> sharedInstance();
    // The instance of that game's registry, registered there on first use likewise.
    static std::shared_ptr<FriendModel> of(ServerSession& server);

    // ---- Properties, in declaration order.
    const std::vector<Value>& pendingUserRequestInboxVOList() const { return m_pendingUserRequestInboxVOList; }
    void setPendingUserRequestInboxVOList(std::vector<Value> list);
    const std::vector<Value>& giftsList() const { return m_giftsList; }
    void setGiftsList(std::vector<Value> list);
    const std::shared_ptr<NeighborVO>& activeFriend() const { return m_activeFriend; }
    void setActiveFriend(std::shared_ptr<NeighborVO> neighbour);
    // The neighbours in the server's order, the player's own entry included when the server
    // lists it. Setting it rebuilds the index by uid and social key.
    const std::vector<std::shared_ptr<NeighborVO>>& neighborList() const { return m_neighborList; }
    void setNeighborList(std::vector<std::shared_ptr<NeighborVO>> list);
    const std::vector<std::shared_ptr<CommunityUserVO>>& communityList() const { return m_communityList; }
    void setCommunityList(std::vector<std::shared_ptr<CommunityUserVO>> list);
    const std::vector<std::shared_ptr<PendingUserVO>>& inPendingUserList() const { return m_inPendingUserList; }
    void setInPendingUserList(std::vector<std::shared_ptr<PendingUserVO>> list);
    const std::vector<std::shared_ptr<PendingUserVO>>& outPendingUserList() const { return m_outPendingUserList; }
    void setOutPendingUserList(std::vector<std::shared_ptr<PendingUserVO>> list);
    const std::vector<Value>& facebookFriendsList() const { return m_facebookFriendsList; }
    void setFacebookFriendsList(std::vector<Value> list);
    // Challenges received: inbox requests with "mission_id", "request_id" and a "sender" record.
    const std::vector<Value>& challengeList() const { return m_challengeList; }
    void setChallengeList(std::vector<Value> list);
    const std::vector<Value>& giftDecorationsList() const { return m_giftDecorationsList; }
    void setGiftDecorationsList(std::vector<Value> list);
    const std::vector<Value>& giftNormalGiftsList() const { return m_giftNormalGiftsList; }
    void setGiftNormalGiftsList(std::vector<Value> list);
    const std::vector<Value>& materialRequestList() const { return m_materialRequestList; }
    void setMaterialRequestList(std::vector<Value> list);
    // Plain stored properties: they record no change.
    Value neighborBonusVisitVO;
    bool activeFriend_has_liked = false;
    bool activeFriend_is_blitz_valid = false;

    // ---- Lookups.
    std::shared_ptr<NeighborVO> getNeighborByUserId(const std::string& uid) const;
    std::shared_ptr<NeighborVO> getNeighborBySocialId(const std::string& id, const std::string& type) const;
    // The neighbour whose user id has that integer value (the last of several), or none.
    std::shared_ptr<NeighborVO> getNeighborObject(std::int32_t uid) const;
    std::shared_ptr<PendingUserVO> getPendingNeighborVOwithUserId(const std::string& uid) const;
    // The neighbour who challenged the player on the mission, while still a neighbour.
    std::shared_ptr<NeighborVO> checkIfTheMissionIsChallenged(std::int32_t missionId) const;
    // The gift request with that id, or null.
    Value getRequestForRequestId(std::int32_t requestId) const;
    int getMessagesCount() const;

    // The visited neighbour's user id, none at home.
    std::optional<std::string> activeFriendUserId() const;
    int neighbourCount() const { return int(m_neighborList.size()); }
    // Mission ids the player challenged a neighbour on; nothing for one who is no neighbour.
    void addChallengedMission(std::int32_t uid, std::string missionId);
    std::vector<std::string> challengedMissions(std::int32_t uid) const;

    // Which garden shows: the own, a neighbour's, or a switch under way (the social manager's).
    int gardenOwnershipState() const { return m_gardenOwnershipState; }
    void setGardenOwnershipState(int state) { m_gardenOwnershipState = state; }
    // A garden switch has ended. The invite tile, the garden bars and the quest icons that follow
    // the garden shown are not in the game yet: a trace line.
    void gardenSwitchCompleted();

private:
    std::vector<Value> m_pendingUserRequestInboxVOList;
    std::vector<Value> m_giftsList;
    std::shared_ptr<NeighborVO> m_activeFriend;
    std::vector<std::shared_ptr<NeighborVO>> m_neighborList;
    std::vector<std::shared_ptr<CommunityUserVO>> m_communityList;
    std::vector<std::shared_ptr<PendingUserVO>> m_inPendingUserList;
    std::vector<std::shared_ptr<PendingUserVO>> m_outPendingUserList;
    std::vector<Value> m_facebookFriendsList;
    std::vector<Value> m_challengeList;
    std::vector<Value> m_giftDecorationsList;
    std::vector<Value> m_giftNormalGiftsList;
    std::vector<Value> m_materialRequestList;
    // uid and social key -> neighbour.
    std::map<std::string, std::shared_ptr<NeighborVO>> m_idToNeighbor;
    int m_gardenOwnershipState = kOwnGarden;
};

} // namespace tessaly
