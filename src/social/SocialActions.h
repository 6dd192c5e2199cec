#pragma once

#include "server/ServerCommands.h"
#include "server/actionInterface/ServerCallAction.h"
#include "shell/SharedNames.h"

#include <string>

namespace tessaly {

class ServerSession;

// The social features' server calls. Unless noted, a reply goes whole to the caller and a failure
// is reported to the caller but left to the data manager (not handled), so the error record's
// action decides what the player sees.

// Which of the player's network friends play the game: "user.getAppFriends"
// [{"sn_type_to_id_arrays"}]; the reply's payload maps a network type to {"sn_id", "xp"} records.
class GetAppFriendsAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "GetAppFriendsAction";
    static constexpr const char* kCommand = commandName(ServerCommand::UserGetAppFriends);
    static constexpr const char* kIdArraysKey = "sn_type_to_id_arrays";

    // The player's ids by network type.
    struct Args {
        Value idArrays {};
    };
    GetAppFriendsAction() = default;
    explicit GetAppFriendsAction(Args args);

    void execute() override;
    bool serviceCallFailure(const Value& reply) override;
};

// Neighbour requests and invitations: "requests.send" [ids, second]. The second argument is the
// "sn_type_ids" dictionary when the caller gives one, else the "sn_type" text. The reply's
// "simpleUserVO" goes into the user model.
class SocialRequestSend : public ServerCallAction {
public:
    static constexpr const char* kClassName = "SocialRequestSend";
    static constexpr const char* kCommand = commandName(ServerCommand::RequestsSend);
    static constexpr const char* kIdsKey = "ids";
    static constexpr const char* kTypeIdsKey = "sn_type_ids";
    static constexpr const char* kTypeKey = "sn_type";

    // The ids already playing and, by network type, the ids to invite.
    struct Args {
        Value ids {};
        Value typeIds {};
    };
    SocialRequestSend() = default;
    explicit SocialRequestSend(Args args);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

// The player's Facebook account as a further network of the game user: "user.mapSecondarySNUser"
// [Facebook user id, "facebook"]; the reply's "payload" "success" is all it says.
class MapSecondaryUserAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "MapSecondaryUserAction";
    static constexpr const char* kCommand = commandName(ServerCommand::UserMapSecondarySNUser);
    static constexpr const char* kUserIdKey = "id";

    void execute() override;
};

// Which of the player's Facebook friends play the game: "user.getAppFriendsOnSecondarySN" [ids,
// "facebook"]; the reply's "payload" "fb_community" lists them as community records.
class AppFriendsOnSecondaryAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "AppFriendsOnSecondaryAction";
    static constexpr const char* kCommand = commandName(ServerCommand::UserGetAppFriendsOnSecondarySN);
    static constexpr const char* kIdsKey = SocialRequestSend::kIdsKey;

    void execute() override;
};

// A neighbour request by play ID: "requests.sendWithPlayId" [playId]. Reply and failure both carry
// the play ID under "playid"; the failure is the caller's to handle.
class SocialRequestSendWithPlayID : public ServerCallAction {
public:
    static constexpr const char* kClassName = "SocialRequestSendWithPlayID";
    static constexpr const char* kCommand = commandName(ServerCommand::RequestsSendWithPlayId);
    static constexpr const char* kPlayIdKey = "playId";
    static constexpr const char* kReplyPlayIdKey = "playid";

    struct Args {
        std::string playId {};
    };
    SocialRequestSendWithPlayID() = default;
    explicit SocialRequestSendWithPlayID(const Args& args);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

// The requests inbox: "requests.get" with the keyed argument {"type"} ("-1": every kind). Its
// success fills the friend model's inbox lists before the whole reply goes to the caller; a
// failure leaves the lists as they were and is the caller's to claim.
class RequestsGetAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = names::kRequestsGetAction;
    static constexpr const char* kCommand = commandName(ServerCommand::RequestsGet);
    static constexpr const char* kTypeKey = "type";

    struct Args {
        RequestsFilter filter = RequestsFilter::Every;
    };
    RequestsGetAction() = default;
    explicit RequestsGetAction(const Args& args);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;

    // The integer value of the "type" parameter.
    int requestType = 0;

    // Splits a reply's "requestInboxVOList" by kind into the friend model's lists (other kinds
    // dropped; material requests only while building upgrades are on) and keeps its gift
    // catalogues "decorations" and "gifts".
    static void storeInbox(ServerSession& server, const Value& reply);
};

// An answer to an inbox request: "requests.accept" or "requests.ignore" [requestId]. The reply
// carries the action's parameters under "action" → "m_actionParameter", where the social manager
// reads the request id back.
class SocialRequestAnswer : public ServerCallAction {
public:
    static constexpr const char* kRequestIdKey = "requestId";
    static constexpr const char* kActionKey = "action";
    static constexpr const char* kParametersKey = "m_actionParameter";

    explicit SocialRequestAnswer(const char* command)
        : m_command(command)
    {
    }
    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
    // The request id an answer's reply carries, -1 without one.
    static int requestIdOf(const Value& reply);

private:
    const char* m_command;
};

class SocialRequestAccept : public SocialRequestAnswer {
public:
    static constexpr const char* kClassName = "SocialRequestAccept";
    static constexpr const char* kCommand = commandName(ServerCommand::RequestsAccept);
    SocialRequestAccept()
        : SocialRequestAnswer(kCommand)
    {
    }
};

class SocialRequestIgnore : public SocialRequestAnswer {
public:
    static constexpr const char* kClassName = "SocialRequestIgnore";
    static constexpr const char* kCommand = commandName(ServerCommand::RequestsIgnore);
    SocialRequestIgnore()
        : SocialRequestAnswer(kCommand)
    {
    }
};

// A new play ID: "user.setPlayID" [newPlayID]. A refusal also reaches the data manager, which
// shows the server's message.
class ChangePlayIDAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "ChangePlayIDAction";
    static constexpr const char* kCommand = commandName(ServerCommand::UserSetPlayID);
    static constexpr const char* kNewPlayIdKey = "newPlayID";

    struct Args {
        std::string newPlayId {};
    };
    ChangePlayIDAction() = default;
    explicit ChangePlayIDAction(const Args& args);

    void execute() override;
    bool serviceCallFailure(const Value& reply) override;
};

// Binds a network account to the player: "user.setNetwork" [SET_NETWORK_ID, SET_NETWORK_TYPE].
// A failure arrives as a completion (the caller reads the reply's error record) and is claimed,
// so the data manager shows nothing.
class ChangeNetworkAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "ChangeNetworkAction";
    static constexpr const char* kCommand = commandName(ServerCommand::UserSetNetwork);
    static constexpr const char* kNetworkIdKey = "SET_NETWORK_ID";
    static constexpr const char* kNetworkTypeKey = "SET_NETWORK_TYPE";

    struct Args {
        std::string networkId {};
        std::string networkType {};
    };
    ChangeNetworkAction() = default;
    explicit ChangeNetworkAction(const Args& args);

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

// A neighbour's garden: "museum.load" [userId, friendId]. Its success hands on the reply's
// "dataVO" (a LoadMuseumVO).
class MuseumLoadAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "MuseumLoadAction";
    static constexpr const char* kCommand = commandName(ServerCommand::MuseumLoad);
    static constexpr const char* kUserIdKey = "userId";
    static constexpr const char* kFriendIdKey = "friendId";

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

// Stores a reply's payload "simpleUserVO" in the game's user model, when it has one.
void storeSimpleUserOf(ServerSession& server, const Value& reply);

// An invitation reward: "user.collectReward" [event, {"total_receivers": value}] for event 1,
// [9, {"game_id": value}] for event 9 and [event, {}] for any other; the reply's "simpleUserVO"
// goes into the user model.
class CollectRewardAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "CollectRewardAction";
    static constexpr const char* kCommand = commandName(ServerCommand::UserCollectReward);
    static constexpr const char* kEventKey = "SET_EVENT_ID";
    static constexpr const char* kValueKey = "SET_PARAM_TYPE";

    // The rewarded event and its figure (the invitations it counts).
    struct Args {
        int event = 0;
        int value = 0;
    };
    CollectRewardAction() = default;
    explicit CollectRewardAction(const Args& args);
    static constexpr int kInviteEvent = 1;
    static constexpr int kGameEvent = 9;

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

// Attaches a further network account (Game Center or OpenFeint) to the player:
// "user.setSecondaryNetwork" [SET_NETWORK_ID, SET_NETWORK_TYPE]. The reply's "simpleUserVO" goes
// into the user model.
class AddNetworkAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "AddNetworkAction";
    static constexpr const char* kCommand = commandName(ServerCommand::UserSetSecondaryNetwork);
    // The parameters of a network change.
    static constexpr const char* kNetworkIdKey = ChangeNetworkAction::kNetworkIdKey;
    static constexpr const char* kNetworkTypeKey = ChangeNetworkAction::kNetworkTypeKey;

    struct Args {
        std::string networkId {};
        std::string networkType {};
    };
    AddNetworkAction() = default;
    explicit AddNetworkAction(const Args& args);
    // The invite screens' action id after a login on their network.
    static constexpr int kActionId = 1002;

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

// The community users of a network: "user.getCommunityOnNetwork" [social_network_ids, sn_type];
// the reply goes whole to the caller.
class GetCommunityNeighbourAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "GetCommunityNeighbourAction";
    static constexpr const char* kCommand = commandName(ServerCommand::UserGetCommunityOnNetwork);
    static constexpr const char* kIdsKey = "social_network_ids";
    static constexpr const char* kTypeKey = SocialRequestSend::kTypeKey;

    void execute() override;
    bool serviceCallFailure(const Value& reply) override;
};

} // namespace tessaly
