#pragma once

#include "server/actionInterface/ServerCallAction.h"

namespace tessaly {

// The social features' server calls. Unless noted, a reply goes whole to the caller and a failure
// is reported to the caller but left to the data manager (not handled), so the error record's
// action decides what the player sees.

// Which of the player's network friends play the game: "user.getAppFriends"
// [{"sn_type_to_id_arrays"}]; the reply's payload maps a network type to {"sn_id", "xp"} records.
class GetAppFriendsAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "GetAppFriendsAction";
    static constexpr const char* kCommand = "user.getAppFriends";
    static constexpr const char* kIdArraysKey = "sn_type_to_id_arrays";

    void execute() override;
    bool serviceCallFailure(const Value& reply) override;
};

// Neighbour requests and invitations: "requests.send" [ids, second]. The second argument is the
// "sn_type_ids" dictionary when the caller gives one, else the "sn_type" text. The reply's
// "simpleUserVO" goes into the user model.
class SocialRequestSend : public ServerCallAction {
public:
    static constexpr const char* kClassName = "SocialRequestSend";
    static constexpr const char* kCommand = "requests.send";
    static constexpr const char* kIdsKey = "ids";
    static constexpr const char* kTypeIdsKey = "sn_type_ids";
    static constexpr const char* kTypeKey = "sn_type";

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

// A neighbour request by play ID: "requests.sendWithPlayId" [playId]. Reply and failure both carry
// the play ID under "playid"; the failure is the caller's to handle.
class SocialRequestSendWithPlayID : public ServerCallAction {
public:
    static constexpr const char* kClassName = "SocialRequestSendWithPlayID";
    static constexpr const char* kCommand = "requests.sendWithPlayId";
    static constexpr const char* kPlayIdKey = "playId";
    static constexpr const char* kReplyPlayIdKey = "playid";

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

// An answer to an inbox request: "requests.accept" or "requests.ignore" [requestId].
class SocialRequestAnswer : public ServerCallAction {
public:
    static constexpr const char* kRequestIdKey = "requestId";

    explicit SocialRequestAnswer(const char* command)
        : m_command(command)
    {
    }
    void execute() override;
    bool serviceCallFailure(const Value& reply) override;

private:
    const char* m_command;
};

class SocialRequestAccept : public SocialRequestAnswer {
public:
    static constexpr const char* kClassName = "SocialRequestAccept";
    static constexpr const char* kCommand = "requests.accept";
    SocialRequestAccept()
        : SocialRequestAnswer(kCommand)
    {
    }
};

class SocialRequestIgnore : public SocialRequestAnswer {
public:
    static constexpr const char* kClassName = "SocialRequestIgnore";
    static constexpr const char* kCommand = "requests.ignore";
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
    static constexpr const char* kCommand = "user.setPlayID";
    static constexpr const char* kNewPlayIdKey = "newPlayID";

    void execute() override;
    bool serviceCallFailure(const Value& reply) override;
};

// Binds a network account to the player: "user.setNetwork" [SET_NETWORK_ID, SET_NETWORK_TYPE].
// A failure arrives as a completion (the caller reads the reply's error record) and is claimed,
// so the data manager shows nothing.
class ChangeNetworkAction : public ServerCallAction {
public:
    static constexpr const char* kClassName = "ChangeNetworkAction";
    static constexpr const char* kCommand = "user.setNetwork";
    static constexpr const char* kNetworkIdKey = "SET_NETWORK_ID";
    static constexpr const char* kNetworkTypeKey = "SET_NETWORK_TYPE";

    void execute() override;
    void serviceCallSuccess(const Value& reply) override;
    bool serviceCallFailure(const Value& reply) override;
};

// Stores a reply's payload "simpleUserVO" in the user model, when it has one.
void storeSimpleUserOf(const Value& reply);

} // namespace tessaly
