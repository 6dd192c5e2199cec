/*
 * Drives a single tile that rotates through friend, contact, cross-promotion and login offers. An
 * update passes the rule and level checks, then the garden checks, creates the tile on first need
 * and, once the refresh period has passed, steps currentTileType and has the matching builder make
 * a record for updateTile. lastTime steers this: zero means a change is due at once, and a kind
 * with nothing to offer usually clears it so that the next update moves on. The friend and contact
 * builders share drawCandidate, each with its own key list and size marker.
 */
#include "social/InviteTileManager.h"

#include "foundation/DeviceInfo.h"
#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/player/UserModel.h"
#include "server/vo/GameRulesVO.h"
#include "shell/ViewManager.h"
#include "social/FriendModel.h"
#include "social/InviteSupport.h"
#include "social/LiveInviteTileController.h"
#include "social/SocialSession.h"
#include "social/network/KIV.h"
#include "social/network/KIVUser.h"
#include "ui/View.h"

#include <fmt/format.h>

#include <algorithm>

namespace tessaly {

namespace {

// Used for the trace line only. currentTileType is public and can be set to any number, hence the
// default name.
const char* tileKindName(int kind)
{
    switch (kind) {
    case InviteTileManager::kLoginTile: return "SOCIAL_LOGIN_TILE";
    case InviteTileManager::kSocialInviteTile: return "SOCIAL_INVITE_TILE";
    case InviteTileManager::kContactsInviteTile: return "CONTACTS_INVITE_TILE";
    case InviteTileManager::kCrossPromoTile: return "CROSS_PROMO_TILE";
    default: return "UNKNOWN_TILE";
    }
}

// Puts "incentive" (when the amount is above 0) and "incentivetype" (always) of an event.
void putIncentiveOf(Value& record, const GameRulesVO& rules, const std::string& event)
{
    const int amount = rules.getIcentiveRewardAmountFor(event);
    // Amounts and types are stored as text, like the record's "type". An event without a reward
    // still gets its "incentivetype", so the presence of "incentive" is what tells that there is
    // an amount.
    if (amount > 0)
        record.set("incentive", fmt::format("{}", amount));
    record.set("incentivetype", fmt::format("{}", rules.getIcentiveRewardTypeFor(event)));
}

} // namespace

std::shared_ptr<InviteTileManager> InviteTileManager::sharedInstance()
{
    return SocialSession::currentInviteTileManager();
}

std::shared_ptr<InviteTileManager> InviteTileManager::existingInstance()
{
    return SocialSession::existingInviteTileManager();
}

InviteTileManager::InviteTileManager(std::weak_ptr<ServerSession> server, std::weak_ptr<ViewManager> views)
    : m_server(std::move(server))
    , m_views(std::move(views))
{
}

InviteTileManager::~InviteTileManager() = default;

ServerSession& InviteTileManager::server() const
{
    return ServerSession::of(m_server);
}

// Both the period check and setLiveTileTimeOut read this clock, so lastTime stays comparable
// whichever source is in use.
double InviteTileManager::now() const
{
    return m_hooks.now ? m_hooks.now() : RunLoop::main().now();
}

// The count must be above 0: the remainder and the upper bound count - 1 both depend on it.
// drawCandidate meets this by drawing only inside a loop that ends when its keys run out.
std::size_t InviteTileManager::drawIndex(std::size_t count)
{
    // The remainder keeps a hook's answer within the list: 7 drawn for 3 keys becomes index 1.
    if (m_hooks.drawIndex)
        return m_hooks.drawIndex(count) % count;
    std::uniform_int_distribution<std::size_t> uniform(0, count - 1);
    return uniform(m_engine);
}

// Raises the flag and nothing else; the rotation and the candidate lists in this class do not wait
// for it.
void InviteTileManager::loadData()
{
    isDataLoaded = true;
    TRACE_LINE(kTraceInfo, "live tile data loaded");
}

// All conditions must hold together: no tutorial, not in a neighbour's garden, normal mode and a
// closed building drawer. Without a FriendModel the garden counts as the player's own.
bool InviteTileManager::isTileAllowedHere() const
{
    if (!m_hooks.isTutorialMode || !m_hooks.currentMode || !m_hooks.isBuildingDrawerVisible) {
        TRACE_LINE(kTraceWarn, "the invite tile is not joined to the game: not shown");
        return false;
    }
    const bool tutorial = m_hooks.isTutorialMode();
    const int mode = m_hooks.currentMode();
    const bool drawer = m_hooks.isBuildingDrawerVisible();
    auto friends = FriendModel::of(server());
    const bool neighbour = friends && friends->gardenOwnershipState() == FriendModel::kNeighbourGarden;
    return !tutorial && !neighbour && mode == kNormalMode && !drawer;
}

void InviteTileManager::updateLiveTileUIForced(bool forced)
{
    auto rules = invite::gameRules(server());
    if (!rules || !rules->isLiveTileEnable)
        return;
    // The comparison is strict: with a required level of 5 the tile starts at level 6. This return
    // and the one above leave an existing tile as it is, while the garden check below hides it.
    auto user = server().user();
    if (!user || user->level() <= rules->minLevelReqLiveTile)
        return;
    if (!isTileAllowedHere()) {
        // Hiding keeps the tile, its kind and lastTime, so time spent hidden counts towards the
        // period and the content may change as soon as the tile returns.
        if (m_liveTile && m_liveTile->view)
            m_liveTile->view->setHidden(true);
        return;
    }
    if (!m_liveTile) {
        m_liveTile = LiveInviteTileController::create(m_server);
        // With a clock in seconds since 1970, zero lies far more than a period back, so the new
        // tile gets its first content within this same call.
        lastTime = 0;
        const bool pad = DeviceInfo::current()->isPad();
        const Rect frame = pad ? Rect(rules->liveTileX, rules->liveTileY, 86, 130)
                               : Rect(rules->liveTileX_iphone, rules->liveTileY_iphone, 116, 180);
        m_liveTile->view->setFrame(frame);
        if (auto views = m_views.lock(); views && views->isoLayer())
            views->isoLayer()->addSubview(m_liveTile->view);
        TRACE_LINE(kTraceInfo, "live tile created at {},{} {}x{}", frame.x(), frame.y(), frame.width(), frame.height());
    }
    m_liveTile->view->setHidden(false);
    // Counts the updates that reach a shown tile, not the content changes; it starts at -1, so the
    // first one is number 0.
    ++counter;
    if (forced)
        lastTime = 0;
    const double current = now();
    if (current - lastTime > rules->refreshTimeForTile) {
        // Must be stored before the record is built: getUpdatedTileData sets lastTime back to 0
        // when a kind is empty, and a later store would undo that and make the empty kind last a
        // whole period.
        lastTime = current;
        // Steps before building, so the initial kind 0 leads to 1, the friend invitation, first;
        // then come 2 and 3, and 3 wraps to 0, the login.
        currentTileType = currentTileType >= kCrossPromoTile ? kLoginTile : currentTileType + 1;
        Value record = getUpdatedTileData();
        TRACE_LINE(kTraceInfo, "live tile update {}: {} {}", counter, tileKindName(currentTileType),
            record.isNullish() ? "nothing to show" : "shown");
        // With a null record the tile keeps showing its previous content.
        if (!record.isNullish())
            updateTile(record);
    }
}

// Leaves lastTime and currentTileType alone, so content set from another screen stays until the
// rotation's next change. The record is remembered even without a tile, for state().
void InviteTileManager::updateTile(const Value& data)
{
    m_lastRecord = data;
    if (m_liveTile)
        m_liveTile->updateTile(data);
}

Value InviteTileManager::getUpdatedTileData()
{
    Value record;
    switch (currentTileType) {
    case kLoginTile: {
        auto rules = invite::gameRules(server());
        // Two kinds of empty login differ here. With the login tile switched off in the rules, the
        // null record reaches the reset below and the next kind follows at once; with it on but
        // the drawn network unusable, the early return keeps lastTime.
        if (rules && rules->allowFacebookTile) {
            record = loginRecord();
            if (record.isNullish())
                return record; // the content stays a full period
        }
        break;
    }
    case kSocialInviteTile: record = socialInviteRecord(); break;
    case kContactsInviteTile: record = contactInviteRecord(); break;
    case kCrossPromoTile: record = crossPromoRecord(); break;
    default: break;
    }
    if (record.isNullish())
        lastTime = 0; // the next frame tries the next kind
    return record;
}

// The rules are used untested because getUpdatedTileData calls this only after finding them.
Value InviteTileManager::loginRecord()
{
    // The two arrays run in parallel: the same index gives a network's bit in loginMask and its
    // incentive event, so they must be extended or reordered together.
    static constexpr int kNetworks[] = { KIV::kFacebook, KIV::kOpenFeint, KIV::kGameCenter };
    static constexpr const char* kEvents[] = { "join_fb", "join_openfeint", "join_gamecenter" };
    auto rules = invite::gameRules(server());
    auto game = invite::gameModel(server());
    const int index = std::clamp(currentSocialLoginIndex, 0, 2);
    // Advances before the checks, so a network that is logged in or switched off is passed over
    // next time instead of blocking the rest. The order is 0, 1, 2, then 0 again.
    currentSocialLoginIndex = index >= 2 ? 0 : index + 1;
    const int bit = kNetworks[index];
    const bool switchedOn = bit == KIV::kFacebook ? rules->isFacebookEnable
        : bit == KIV::kOpenFeint                  ? rules->isOpenFientEnable
                                                  : rules->isGamecenterEnable;
    const bool loggedIn = game && (game->loginMask & bit) != 0;
    if (loggedIn || !switchedOn) {
        TRACE_LINE(kTraceInfo, "login tile of {} skipped: {}", bit, loggedIn ? "logged in" : "switched off");
        return Value();
    }
    Value record = Value::dictionary({ { "type", fmt::format("{}", kLoginTile) }, { "data", fmt::format("{}", bit) } });
    putIncentiveOf(record, *rules, kEvents[index]);
    return record;
}

Value InviteTileManager::socialInviteRecord()
{
    auto rules = invite::gameRules(server());
    if (!rules || !rules->allowSocialUserTile)
        return Value();
    auto person = getNonInvitedKIVUser();
    if (!person)
        return Value();
    Value record
        = Value::dictionary({ { "type", fmt::format("{}", kSocialInviteTile) }, { "data", KIVUser::toValue(person) } });
    const std::pair<int, const char*> events[] = { { KIV::kGameCenter, "send_invite_gamecenter" },
        { KIV::kFacebook, "send_invite_fb" }, { KIV::kOpenFeint, "send_invite_openfeint" } };
    // The reward is added only for the network this person comes from, and only while that event
    // has incentives left; otherwise the invitation is offered without one.
    for (const auto& [bit, event] : events)
        if (rules->getIcentiveLeftFor(std::string(event)) > 0 && person->associatedProvider == bit)
            putIncentiveOf(record, *rules, event);
    return record;
}

Value InviteTileManager::contactInviteRecord()
{
    auto rules = invite::gameRules(server());
    if (!rules || !rules->allowContactsTile)
        return Value();
    auto person = getNonInvitedContacts();
    if (!person)
        return Value();
    Value record = Value::dictionary(
        { { "type", fmt::format("{}", kContactsInviteTile) }, { "data", KIVUser::toValue(person) } });
    const std::string event = invite::kContactsIncentiveEvent;
    // Unlike the friend record, this one also asks for an amount above 0, so a contact record
    // never carries an "incentivetype" without an "incentive".
    if (rules->getIcentiveLeftFor(event) > 0 && rules->getIcentiveRewardAmountFor(event) > 0)
        putIncentiveOf(record, *rules, event);
    return record;
}

Value InviteTileManager::crossPromoRecord()
{
    auto rules = invite::gameRules(server());
    auto game = invite::gameModel(server());
    if (!rules || !rules->allowGamePromoTile || !game || !game->x_promo_offers.isArray()
        || game->x_promo_offers.size() == 0)
        return Value();
    const auto& offers = game->x_promo_offers.items();
    // The index is stepped past the end below and brought back here, against the list as it is
    // now. With 3 offers the stored 3 becomes 0, and a list that has shrunk is handled the same
    // way.
    if (currentCorssPromoIndex < 0 || std::size_t(currentCorssPromoIndex) >= offers.size())
        currentCorssPromoIndex = 0;
    const Value& offer = offers[std::size_t(currentCorssPromoIndex)];
    Value record = Value::dictionary({ { "type", fmt::format("{}", kCrossPromoTile) }, { "data", offer } });
    // The reward comes from the offer itself, not from the rules' incentive events, and both keys
    // are left out when it is not positive.
    const int reward = offer.isKeyed() ? intValueOf(offer["reward_value"]) : 0;
    if (reward > 0) {
        record.set("incentive", fmt::format("{}", reward));
        record.set("incentivetype", fmt::format("{}", intValueOf(offer["reward_type"])));
    }
    ++currentCorssPromoIndex;
    return record;
}

// Backdates lastTime. With a period of 60, half is 30 and the content changes once more than 30
// seconds have passed; an odd 15 gives 7, leaving 8.
void InviteTileManager::setLiveTileTimeOut()
{
    auto rules = invite::gameRules(server());
    const int half = rules ? rules->refreshTimeForTile / 2 : 0;
    lastTime = now() - half;
    TRACE_LINE(kTraceInfo, "live tile times out in {} s", half);
}

// The argument means hidden: true takes the tile away. The next update that passes all checks
// shows it again.
void InviteTileManager::setliveTileVisibility(bool hidden)
{
    if (m_liveTile && m_liveTile->view)
        m_liveTile->view->setHidden(hidden);
}

std::shared_ptr<KIVUser> InviteTileManager::getNonInvitedKIVUser()
{
    auto game = invite::gameModel(server());
    return drawCandidate(
        game ? game->socialUserWithKIVData : Value(), toDisplaySocialKeys, m_lastSocialUsersMarker, "friend");
}

std::shared_ptr<KIVUser> InviteTileManager::getNonInvitedContacts()
{
    auto game = invite::gameModel(server());
    return drawCandidate(
        game ? game->contactsUserData : Value(), toDisplayContactKeys, m_lastContactUsersMarker, "contact");
}

// Keeps keys rather than people and reads the drawn person afresh from the source, so an
// invitation made since the scan is noticed. Returns null when there is no dictionary or nobody is
// found.
std::shared_ptr<KIVUser> InviteTileManager::drawCandidate(
    const Value& source, std::vector<std::string>& keys, std::size_t& marker, const char* what)
{
    if (!source.isKeyed())
        return nullptr;
    // The scan runs only when the number of entries has changed, which spares a full pass on each
    // draw. Keys already listed are not added twice, as a duplicate would raise that person's
    // chance.
    if (source.size() != marker) {
        for (const auto& [key, value] : source.entries()) {
            auto person = KIVUser::from(value);
            if (!person || person->invited)
                continue;
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                keys.push_back(key);
        }
        marker = source.size();
    }
    for (std::size_t attempts = 0; attempts < keys.size(); ++attempts) {
        const std::size_t index = drawIndex(keys.size());
        const Value* found = source.find(keys[index]);
        auto person = found ? KIVUser::from(*found) : nullptr;
        if (!person) {
            // Gone from the dictionary: nobody this time, and the key stays.
            TRACE_LINE(kTraceInfo, "drawn {} {} is no longer known", what, keys[index]);
            return nullptr;
        }
        if (!person->invited)
            return person;
        // Invited since the key was listed: it is dropped so that later draws cannot hit it, and
        // another draw follows.
        keys.erase(keys.begin() + std::ptrdiff_t(index));
    }
    return nullptr;
}

Value InviteTileManager::state() const
{
    Value frame;
    bool visible = false;
    if (m_liveTile && m_liveTile->view) {
        const Rect r = m_liveTile->view->frame();
        frame = Value::array({ r.x(), r.y(), r.width(), r.height() });
        // A tile created while there was no garden layer has no superview; it is not hidden, yet
        // it does not count as visible.
        visible = !m_liveTile->view->isHidden() && m_liveTile->view->superview() != nullptr;
    }
    auto keysOf = [](const std::vector<std::string>& keys) {
        Value list = Value::array();
        for (const auto& key : keys)
            list.append(key);
        return list;
    };
    Value record = Value::dictionary();
    if (m_lastRecord.isKeyed())
        for (const auto& [key, value] : m_lastRecord.entries()) {
            // "data" is shortened to something readable: a person becomes the user ID, an offer
            // its title, and a login's network bit stays as it is.
            if (key != "data")
                record.set(key, value);
            else if (auto person = KIVUser::from(value))
                record.set(key, person->userID);
            else if (value.isKeyed())
                record.set(key, value["game_title"]);
            else
                record.set(key, value);
        }
    Value tile = m_liveTile ? m_liveTile->state() : Value();
    return Value::dictionary({ { "visible", visible }, { "exists", m_liveTile != nullptr }, { "kind", currentTileType },
        { "record", record }, { "tile", tile }, { "frame", frame }, { "lastTime", lastTime }, { "counter", counter },
        { "indexes",
            Value::dictionary({ { "login", currentSocialLoginIndex }, { "crossPromo", currentCorssPromoIndex } }) },
        { "candidates",
            Value::dictionary(
                { { "social", keysOf(toDisplaySocialKeys) }, { "contacts", keysOf(toDisplayContactKeys) } }) } });
}

} // namespace tessaly
