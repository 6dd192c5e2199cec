/*
 * Gives scripts two commands, one for visiting neighbours' gardens and one for answering inbox
 * requests, with a state reading for each. A command is a pair of functions: a check that looks
 * only at the words of the line, and a run that splits the same words again and acts on the shared
 * social objects. The run functions dereference the split and the parsed numbers without testing
 * them, so they depend on the check having passed. The home and like forms go through a tap on the
 * real button, while the others call a manager and then pump the context.
 */
#include "script/steps/VisitSteps.h"

#include "foundation/StringUtils.h"
#include "garden/hud/ISOBottomHudController.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/ScriptStepRegistry.h"
#include "script/StepWords.h"
#include "server/missions/HOGModel.h"
#include "shell/ViewManager.h"
#include "social/FriendModel.h"
#include "social/NeighborVO.h"
#include "social/SocialManager.h"
#include "social/VisitFriendsGardenController.h"
#include "social/VisitPopups.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <string>

namespace tessaly {

namespace {

// The first word selects the form, and whatever is not "home", "like" or "blitz" is taken as a
// user id. Only the wording is tested: "visit blitz 12" passes here even if there is no mission
// 12, which runVisit finds out.
Status checkVisit(const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, {});
    if (!words)
        return Status::failure(words.error());
    // Must come before positional[0] is read below, since a bare "visit" has no first word.
    if (Status counted = words->count(1, 2); !counted)
        return counted;
    const std::string& first = words->positional[0];
    if (first == "blitz" && (words->positional.size() != 2 || !StepWords::wholeNumber(words->positional[1])))
        return Status::failure("visit blitz takes a mission id");
    if ((first == "home" || first == "like") && words->positional.size() != 1)
        return Status::failure("visit " + first + " takes nothing more");
    // The blitz form has been tested above with a message of its own, so this concerns user ids:
    // "visit 4711 2" passes and "visit 4711 abc" does not.
    if (words->positional.size() == 2 && first != "blitz" && !StepWords::wholeNumber(words->positional[1]))
        return Status::failure("visit UID [SOURCE]: the source is a number");
    return {};
}

// Needs a command that checkVisit has accepted, because neither the split nor the numbers are
// tested again before they are dereferenced.
Status runVisit(ScriptContext& context, const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, {});
    auto social = SocialManager::sharedInstance();
    const std::string& first = words->positional[0];
    // The way home and the like are the bottom bar's back button and the banner's like button.
    if (first == "home")
        return context.tapView(ISOBottomHudController::getSharedInstance()->buttonBack.get(), "the back button");
    if (first == "like") {
        auto banner = social->visitFriendsGardenController();
        if (!banner)
            return Status::failure("no neighbour's garden is shown");
        return context.tapView(banner->likeButton.get(), "the like button");
    }
    if (first == "blitz") {
        auto hog = HOGModel::shared();
        // A missing mission model and an unknown id both end as a null mission and so give the
        // same failure.
        auto mission = hog ? hog->getMissionVO(std::int32_t(*StepWords::wholeNumber(words->positional[1]))) : nullptr;
        if (!mission)
            return Status::failure("no mission " + words->positional[1]);
        social->gotoBlitzSceneForMission(mission);
    } else {
        // A neighbour who is not found, or who has no garden name, does not stop the visit: the
        // request goes out with an empty name.
        auto neighbour = FriendModel::sharedInstance()->getNeighborByUserId(first);
        const int source = words->positional.size() == 2 ? int(*StepWords::wholeNumber(words->positional[1])) : -1;
        social->visitFriendGardenwithId(
            first, neighbour && neighbour->garden_name ? *neighbour->garden_name : std::string(), source);
    }
    // Reached by the blitz and user-id forms only; the two button forms have already returned the
    // result of their tap.
    context.pump();
    return {};
}

Status checkInbox(const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, {});
    if (!words)
        return Status::failure(words.error());
    if (Status counted = words->count(3, 3); !counted)
        return counted;
    auto kind = StepWords::wholeNumber(words->positional[1]);
    // The row is only tested for being a number. Its upper bound depends on how long the list is
    // at the time of the answer, so runInbox checks that.
    if (words->positional[0] != "answer" || !kind || *kind < SocialManager::kFirstInboxKind
        || *kind > SocialManager::kLastInboxKind || !StepWords::wholeNumber(words->positional[2]))
        return Status::failure("inbox answer KIND ROW: a kind from 10010 to 10015 and a row");
    return {};
}

// The accept and ignore kinds of a neighbour request or a challenge share one list. The default
// branch serves the remaining kind of the range that checkInbox lets through; a kind outside that
// range would land there too, so the check has to come first.
const std::vector<Value>& listOfKind(int kind)
{
    auto friends = FriendModel::sharedInstance();
    switch (kind) {
    case SocialManager::kNeighbourAccepted:
    case SocialManager::kNeighbourIgnored: return friends->pendingUserRequestInboxVOList();
    case SocialManager::kChallengeAccepted:
    case SocialManager::kChallengeIgnored: return friends->challengeList();
    case SocialManager::kGiftAccepted: return friends->giftsList();
    default: return friends->materialRequestList();
    }
}

Status runInbox(ScriptContext& context, const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, {});
    const int kind = int(*StepWords::wholeNumber(words->positional[1]));
    const auto row = std::size_t(*StepWords::wholeNumber(words->positional[2]));
    const auto& list = listOfKind(kind);
    // Rows count from 0: with three requests, rows 0 to 2 are valid and row 3 fails.
    if (row >= list.size())
        return Status::failure("the inbox list of kind " + std::to_string(kind) + " has no row " + std::to_string(row));
    // Taken into a string of its own before the answer is given, so it stays usable whatever the
    // answer does to the list, which is held here by reference.
    const std::string requestId = stringValueOf(list[row]["request_id"]);
    auto social = SocialManager::sharedInstance();
    // Only the two ignore kinds go this way. Every other kind is an acceptance, and the kind is
    // passed on in both cases.
    if (kind == SocialManager::kNeighbourIgnored || kind == SocialManager::kChallengeIgnored)
        social->ignoreFriendRequest(requestId, kind);
    else
        social->acceptFriendRequest(requestId, kind);
    context.pump();
    return {};
}

// Keeps the order of the list, so the position of an entry in the result is the ROW that "inbox
// answer" expects for it. A missing or null "canReturnFavor" reads as false without asBool being
// called on it.
Value idsOf(const std::vector<Value>& list)
{
    Value out = Value::array();
    for (const Value& request : list)
        out.append(Value::dictionary({ { "id", Value::integer(intValueOf(request["request_id"])) },
            { "state", Value::integer(intValueOf(request["inProgess"])) },
            { "canReturnFavor",
                Value(!request["canReturnFavor"].isNullish() && request["canReturnFavor"].asBool()) } }));
    return out;
}

Value visitState()
{
    auto friends = FriendModel::sharedInstance();
    auto social = SocialManager::existingInstance();
    Value state = Value::dictionary({ { "ownership", Value::integer(friends->gardenOwnershipState()) },
        { "target", Value::integer(social ? social->visiting_target : SocialManager::kVisitNothing) },
        { "neighbor", social ? Value(social->visiting_neighbor) : Value("") },
        { "source", Value::integer(social ? social->visiting_source : 0) },
        { "activeFriend", Value(friends->activeFriendUserId().value_or("")) },
        { "hasLiked", Value(friends->activeFriend_has_liked) },
        { "blitzValid", Value(friends->activeFriend_is_blitz_valid) } });
    auto banner = social ? social->visitFriendsGardenController() : nullptr;
    // The "banner" member is left out altogether when there is no banner, so its absence tells a
    // script that none is up.
    if (banner) {
        // A label reads "<prefix> <figure>": the figure is the last word.
        auto figure = [](const std::string& text) {
            // For "Level 12" the last space is at index 5, so the text from index 6, "12", gives
            // 12. A text without a space is read whole.
            const auto space = text.rfind(' ');
            return Value::integer(intValue(space == std::string::npos ? text : text.substr(space + 1)));
        };
        state.set("banner",
            Value::dictionary(
                { { "name", Value(banner->displayNameLabel->text()) }, { "level", figure(banner->level->text()) },
                    { "levelText", Value(banner->level->text()) }, { "likes", figure(banner->likes->text()) },
                    { "likesText", Value(banner->likes->text()) }, { "likesShown", Value(!banner->likes->isHidden()) },
                    { "likeButton", Value(!banner->likeButton->isHidden()) },
                    { "blitzMark", Value(!banner->exclamation->isHidden()) },
                    { "exclamation",
                        Value::dictionary({ { "shown", Value(!banner->exclamation->isHidden()) },
                            { "offset", Value(banner->exclamationOffset()) },
                            { "hopping", Value(banner->isHopping()) } }) } }));
    }
    state.set("rewardPopup",
        Value(ViewManager::sharedInstance()->isPopupVisible(RewardVisitNeighbourPopUp::kClassName) != nullptr));
    return state;
}

// The lists are the ones listOfKind chooses from. "pending" and "messages" are counts kept by the
// social manager and the friend model, not sums made from these lists.
Value inboxState()
{
    auto friends = FriendModel::sharedInstance();
    auto social = SocialManager::existingInstance();
    return Value::dictionary({ { "neighbourRequests", idsOf(friends->pendingUserRequestInboxVOList()) },
        { "gifts", idsOf(friends->giftsList()) }, { "challenges", idsOf(friends->challengeList()) },
        { "materials", idsOf(friends->materialRequestList()) },
        { "pending", Value::integer(social ? social->numPendingRequests() : 0) },
        { "messages", Value::integer(friends->getMessagesCount()) } });
}

} // namespace

// The state providers capture nothing and look up the shared objects when called, so each reading
// shows the state of that moment.
void VisitSteps::attach(ScriptPlayer& player)
{
    player.registry().add("visit", { "visit UID [SOURCE] | visit home|like | visit blitz MID", checkVisit, runVisit });
    player.registry().add("inbox", { "inbox answer KIND ROW", checkInbox, runInbox });
    player.context().setStateProvider("visit", [] { return visitState(); });
    player.context().setStateProvider("inbox", [] { return inboxState(); });
}

} // namespace tessaly
