#pragma once

#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/actionInterface/ServerCallAction.h"

#include <memory>
#include <string>

namespace tessaly {

class ServerSession;
class SocialSession;

// The one point that speaks to the server's challenges: sends a challenge, accepts or declines
// one received, fetches the list, and turns the replies into the friend model's challenge list,
// popups and screen changes. A failed call is left to the gateway's error handling. One instance
// for each game session, which makes it with the game's server session and itself. Main thread
// only.
class ChallengeManager : public ActionManagerDelegate, public std::enable_shared_from_this<ChallengeManager> {
public:
    static constexpr int kGetAllId = 1003;
    static constexpr int kSendId = 1004;
    static constexpr int kAcceptId = 1005;
    static constexpr int kDeclineId = 1006;

    static std::shared_ptr<ChallengeManager> sharedInstance();

    ChallengeManager(std::weak_ptr<ServerSession> server, std::weak_ptr<SocialSession> social);

    void sendChallenge(const std::string& receiverUid, const std::string& missionId);
    void acceptChallenge(const std::string& challengeId);
    void declineChallenge(const std::string& challengeId);
    void getAllChallenge();

    void executionCompletedWithActionId(int actionId, const Value& object) override;

private:
    void run(int actionId, const char* name, Value parameters);

    std::weak_ptr<ServerSession> m_server;
    std::weak_ptr<SocialSession> m_social;
};

// The challenge calls; each hands the whole reply on and leaves a failure to the gateway.
class ChallengeAction : public ServerCallAction {
public:
    bool serviceCallFailure(const Value& reply) override;
};

// "challenges.get" with no arguments.
class GetAllChallengesAction : public ChallengeAction {
public:
    static constexpr const char* kClassName = "GetAllChallengesAction";
    void execute() override;
};

// "challenges.send" [ReceiverID, MISSIONID].
class ChallengeSendAction : public ChallengeAction {
public:
    static constexpr const char* kClassName = "ChallengeSendAction";
    static constexpr const char* kReceiverKey = "ReceiverID";
    static constexpr const char* kMissionKey = "MISSIONID";
    void execute() override;
};

// "challenges.accept" / "challenges.decline" [ChallengeID].
class ChallengeAcceptAction : public ChallengeAction {
public:
    static constexpr const char* kClassName = "ChallengeAcceptAction";
    static constexpr const char* kChallengeKey = "ChallengeID";
    void execute() override;
};

class ChallengeDeclineAction : public ChallengeAction {
public:
    static constexpr const char* kClassName = "ChallengeDeclineAction";
    void execute() override;
};

// "challenges.get" [{"user_id": the player}].
class GetFriendChallengeAction : public ChallengeAction {
public:
    static constexpr const char* kClassName = "GetFriendChallengeAction";
    void execute() override;
};

} // namespace tessaly
