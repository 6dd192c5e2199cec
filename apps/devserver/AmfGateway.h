#pragma once

#include "ContentFolder.h"
#include "PlayerState.h"
#include "SocialState.h"
#include "StoreState.h"
#include "amf/RemotingPacket.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {
// The game's table of server commands (server/ServerCommands.h), read by the gateway's source.
enum class ServerCommand;
} // namespace tessaly

namespace tessaly::devserver {

// One call of a remoting request: the body's target is the command, its value the positional
// arguments, its response address ("/N") where the reply goes.
struct AmfCall {
    std::string command;
    Value arguments;
    std::string response;
    // The edition the client plays ("zh_cn/", "zh_tw/"), from its request's "locale".
    std::string locale;
};

// A decoded remoting request: its packet headers (the client's version headers) and calls.
struct AmfRequest {
    std::vector<RemotingHeader> headers;
    std::vector<AmfCall> calls;
};

// The game server's answers: a command's reply fixture wrapped in the reply envelope, except for
// the commands whose answer is the player's state ("bootstrap.load", "user.getVO", the shop).
// A command without a fixture answers an error record.
class AmfGateway {
public:
    AmfGateway(const ContentFolder& content, PlayerState& state, StoreState& store);

    // The reply envelope of one call.
    Value answer(const AmfCall& call, std::int64_t serverTime);

    // The calls of a request; typed objects stay generic (nothing is instantiated from a name).
    static Result<AmfRequest> decodeRequest(std::span<const std::uint8_t> body);
    // "/N" answers on "/N/onResult" (or "/N/onStatus").
    static std::string replyTarget(std::string_view response, bool status);
    static Result<std::vector<std::uint8_t>> encodeReply(
        std::vector<RemotingBody> bodies, const std::optional<std::string>& clientVersions);

    static constexpr std::size_t kMaxCallsPerRequest = 64;

    // Whether the command changes the player's state (a purchase, a sale, a credit, a request
    // sent...): such a call is carried out only when it is signed, so that a copy of it is known.
    static bool changesState(std::string_view command);

    // The seeded player state, seeding it from the bootstrap fixture first when needed.
    Status seedPlayer() { return ensureSeeded(); }
    // The social circle "friends.getAllFriends" answers from.
    SocialState& socialState() { return m_social; }
    // The address the server answers on ("http://127.0.0.1:PORT"): offer pictures named by a path
    // ("/cdn/...") are sent as addresses on it.
    void setBaseAddress(std::string address) { m_baseAddress = std::move(address); }
    // The cross-promotion clicks received, per game id.
    std::map<std::int64_t, std::int64_t> promotionClicks() const;
    // The rewarded invitations still left of each incentive of the bootstrap ({event: count}).
    Value incentivesLeft() const;

    // The commands answered "unknown command" since the start or the last clear, oldest first:
    // a run that meets one sent something no fixture or state answers.
    std::vector<std::string> unknownCommands() const;
    void clearUnknownCommands();

private:
    Result<Value> fixture(std::string_view command, const Value& arguments = Value()) const;
    Result<Value> fixture(ServerCommand command) const;
    // A command of the table that the player's or the circle's state answers: its reply envelope,
    // or null when the content's reply fixture answers (fixtureAnswer).
    Value stateAnswer(ServerCommand command, const AmfCall& call, std::int64_t serverTime);
    // The content's reply fixture for the call, the player's state worked in for the few commands
    // that need it; an error record for a command without one (kept among the unknown commands).
    Value fixtureAnswer(std::optional<ServerCommand> known, const AmfCall& call, std::int64_t serverTime);
    // "shop.buyItems": a crystal chapter, an unlock, a material or a building or decoration.
    Value buy(const Value& arguments, std::int64_t serverTime);
    // "start_scene.start"; null when the content's reply answers as it is.
    Value startScene(const AmfCall& call, std::int64_t serverTime);
    Status ensureSeeded();
    // "credit.appStorePurchase" [receipt]: an issued receipt not yet credited adds its product's
    // gold; a credited one answers the same without adding; an unknown one answers an error.
    Value credit(const Value& arguments);
    // The player's quests start from the "quest.getAllAvailableQuests" fixture (none without one).
    void ensureQuestsSeeded();
    // The social circle starts from the "friends.getAllFriends" fixture; false without one.
    bool ensureSocialSeeded();
    // The neighbours of the social circle besides the player; 0 without a friends fixture.
    std::int64_t neighbourCount();
    // The social commands that change the circle or the player's play ID and network; null when
    // the content's reply answers.
    Value socialAnswer(ServerCommand command, const AmfCall& call, std::int64_t serverTime);
    Value appFriends(const Value& arguments) const;
    Value collectReward(const Value& arguments);
    Value setSecondaryNetwork(const Value& arguments);
    // The inbox, challenges and gardens; null for an answer that is no inbox request.
    Value inboxAnswer(ServerCommand command, const AmfCall& call, std::int64_t serverTime);
    // "gift.send": a gift of the "gift.getAllGifts" fixture's catalogue at the player's level.
    Value sendGift(const Value& arguments, std::int64_t serverTime);
    bool isFreeFacebookAccount(const std::string& id) const;

    // "xpromo.getOffers", "xpromo.click" [gameId] and "user.getABTestValues" (the player record's
    // "showFullScreenAd"); null when the content's reply answers.
    Value promotionAnswer(ServerCommand command, const AmfCall& call);
    // "newspaper.getNewsPaperData" {"user_id"}: the content's newspaper; null without one.
    Value newsPaperAnswer(const AmfCall& call);

    const ContentFolder& m_content;
    std::string m_baseAddress;
    mutable std::mutex m_promotionMutex;
    std::map<std::int64_t, std::int64_t> m_promotionClicks;
    PlayerState& m_state;
    StoreState& m_store;
    SocialState m_social;
    // Rewarded invitations paid so far, by incentive.
    std::map<std::string, std::int64_t> m_rewardsPaid;
    mutable std::mutex m_rewardsMutex;
    // Promoted games whose reward was paid.
    std::set<std::int64_t> m_gamesRewarded;
    mutable std::mutex m_unknownMutex;
    std::vector<std::string> m_unknownCommands;
};

} // namespace tessaly::devserver
