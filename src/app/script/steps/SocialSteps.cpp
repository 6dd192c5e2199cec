/*
 * Adds the "social-provider" script command and two states a script can read, "social" and
 * "friends". The command makes a FakeKIVProvider the first time a bit is used and registers it
 * with KIV; later commands for that bit change only its login flag and boards. One map of these
 * providers is shared by the command and the "social" state, so the state reports the calls
 * recorded on the very objects KIV is given. "friends" ignores that map and reads the shared
 * FriendModel and UserPool. The handler takes for granted that checkProvider has passed the
 * command.
 */
#include "app/script/steps/SocialSteps.h"

#include "app/script/ScriptContext.h"
#include "app/script/ScriptPlayer.h"
#include "app/script/ScriptStepRegistry.h"
#include "app/script/StepWords.h"
#include "social/CommunityUserVO.h"
#include "social/FriendModel.h"
#include "social/NeighborVO.h"
#include "social/PendingUserVO.h"
#include "social/SocialUser.h"
#include "social/UserPool.h"
#include "social/network/KIV.h"
#include "social/network/KIVBoard.h"
#include "social/network/fakes/FakeKIVProvider.h"

#include <map>
#include <memory>
#include <string>

namespace tessaly {

namespace {

using StandIns = std::map<int, std::shared_ptr<FakeKIVProvider>>;

// The capabilities and names the game's own providers declare, by bit.
struct NetworkKind {
    int bit;
    const char* name;
    int caps;
};
// The failure text in checkProvider lists the accepted bits by hand, so a row added here needs
// that text extended as well.
constexpr NetworkKind kNetworks[] = { { KIV::kFacebook, "Facebook", 0xE89F },
    { KIV::kAddressBook, "Address Book", 0x8184 }, { KIV::kOpenFeint, "OpenFeint", 0xCA87 },
    { KIV::kGameCenter, "GameCenter", 0x4805 }, { KIV::kAddressBook2, "Address Book", 0x8184 } };

constexpr const char* kAnswered[]
    = { "loginWithSettings", "logoutUsingOperationKey", "getUserByName", "getUserByID", "getUsersWithFilter",
          "postToBoardWithPostInfo", "sendInviteToUsers", "sendInviteToUser", "sendInviteFreeformWithCommunicationType",
          "likeUser", "likeUserImage", "getUserPhoto", "uploadImage", "setMainUIVisible" };

// Null covers both a word that is no whole number and a number without a row. The pointer
// otherwise leads into the constant table, so it stays valid for the whole run.
const NetworkKind* networkOf(std::string_view word)
{
    auto bit = StepWords::wholeNumber(word);
    for (const NetworkKind& kind : kNetworks)
        if (bit && *bit == kind.bit)
            return &kind;
    return nullptr;
}

Status checkProvider(const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, { "board" });
    if (!words)
        return Status::failure(words.error());
    // The count must be settled first, because the checks below index positional 0 and 1 directly.
    if (Status counted = words->count(2, 2); !counted)
        return counted;
    if (!networkOf(words->positional[0]))
        return Status::failure("the provider is 1, 2, 4, 8 or 32");
    if (words->positional[1] != "in" && words->positional[1] != "out")
        return Status::failure("the provider is logged in or out");
    return {};
}

Value socialState(const StandIns& standIns)
{
    Value state = Value::dictionary();
    for (const auto& [bit, provider] : standIns) {
        Value calls = Value::array();
        for (const auto& call : provider->calls()) {
            Value entry = Value::dictionary({ { "operation", call.operation }, { "key", call.key } });
            // Only calls that carried a keyed "post" argument get "linkBody" and "board"; other
            // entries hold just the operation and key.
            if (const Value* post = call.arguments.find("post"); post && post->isKeyed()) {
                entry.set("linkBody", (*post)["linkBody"]);
                entry.set("board", (*post)["board"]["boardID"]);
            }
            calls.append(std::move(entry));
        }
        // A bit has an entry only once a command has used it, so before the first
        // "social-provider" the whole state is an empty dictionary.
        state.set(std::to_string(bit), Value::dictionary({ { "loggedIn", provider->loggedIn }, { "calls", calls } }));
    }
    return state;
}

Value friendsState()
{
    auto friends = FriendModel::sharedInstance();
    // Generic because the lists hold different user types. Null users are skipped, while a user
    // without an id still adds an empty string, so the array's length equals the number of
    // non-null users.
    auto people = [](const auto& list) {
        Value out = Value::array();
        for (const auto& user : list)
            if (user)
                out.append(Value(user->userId.value_or("")));
        return out;
    };
    Value neighbours = Value::array();
    for (const auto& neighbour : friends->neighborList()) {
        if (!neighbour)
            continue;
        Value keys = Value::array();
        for (const auto& key : SocialUser::getUniqueSocialKeysFromBaseUserVO(neighbour.get()))
            keys.append(Value(key));
        neighbours.append(Value::dictionary(
            { { "uid", neighbour->userId.value_or("") }, { "garden", neighbour->garden_name.value_or("") },
                { "avatar", neighbour->profile_pic_id }, { "keys", keys } }));
    }
    // Nulls are skipped just as people() skips them, so entry n here belongs to the same user as
    // entry n of "pendingIn".
    Value requests = Value::array();
    for (const auto& pending : friends->inPendingUserList())
        if (pending)
            requests.append(Value(pending->requestId));
    return Value::dictionary({ { "neighbors", neighbours }, { "community", people(friends->communityList()) },
        { "pendingIn", people(friends->inPendingUserList()) }, { "pendingInRequests", requests },
        { "pendingOut", people(friends->outPendingUserList()) },
        { "activeFriend", Value(friends->activeFriendUserId().value_or("")) },
        { "messages", friends->getMessagesCount() },
        { "photos", std::int64_t(UserPool::sharedInstance()->photoCount()) } });
}

} // namespace

void SocialSteps::attach(ScriptPlayer& player)
{
    // Held by shared pointer because both the command and the state provider capture it and
    // outlive this call.
    auto standIns = std::make_shared<StandIns>();
    player.registry().add("social-provider",
        { "social-provider BIT in|out [board NAME]", checkProvider,
            [standIns](ScriptContext& context, const ScriptCommand& c) {
                auto words = StepWords::split(c, 0, { "board" });
                // Dereferenced untested: checkProvider refuses each word for which networkOf
                // answers null.
                const NetworkKind& kind = *networkOf(words->positional[0]);
                // A new bit gets an empty slot in the map, and the reference lets the block below
                // fill it in place.
                auto& provider = (*standIns)[kind.bit];
                if (!provider) {
                    provider = std::make_shared<FakeKIVProvider>(kind.bit, kind.name, kind.caps);
                    for (const char* operation : kAnswered)
                        provider->script(operation, FakeKIVProvider::Answer::nextPass());
                    // The capture copies the shared pointer, although provider is a reference into
                    // the map. The factory thus hands KIV the same object whose flag and boards
                    // later commands change. Running "1 in" and then "1 out" registers once and
                    // keeps the calls recorded so far.
                    KIV::sharedInstance().providerRegistry().add(kind.bit, [provider] { return provider; });
                }
                provider->loggedIn = words->positional[1] == "in";
                if (auto board = words->options.find("board"); board != words->options.end()) {
                    // Boards are added and never replaced, so repeating a command with the same
                    // board name leaves two boards of that name.
                    provider->boards.push_back(std::make_shared<KIVBoard>());
                    provider->boards.back()->boardID = board->second;
                    provider->boards.back()->providerType = kind.bit;
                }
                // Pumped last, so that whatever runs in this pass sees the new login flag and
                // boards.
                context.pump();
                return Status();
            } });
    player.context().setStateProvider("social", [standIns] { return socialState(*standIns); });
    player.context().setStateProvider("friends", [] { return friendsState(); });
}

} // namespace tessaly
