/*
 * Sends invitations through the social networks and tells the server about them in batches. An
 * invitation a network took, unless it went through the address book, is stamped in the user
 * defaults and its user joins m_requestList, which a repeating timer turns into one bulk request.
 * That batch waits in m_requestsInFlight until bulkInviteAnswered drops it or puts it back at the
 * head of the list. The rest builds the invitation's words and the reward caption from the game
 * rules, sends invitations by play id and takes in the mapped Facebook friends.
 */
#include "social/SocialManager.h"

#include "foundation/DeviceInfo.h"
#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/LevelDefinitionVO.h"
#include "server/vo/MissionVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "social/CommunityUserVO.h"
#include "social/FriendModel.h"
#include "social/ISocialManagerHost.h"
#include "social/SocialActions.h"
#include "social/SocialSession.h"
#include "social/SocialUser.h"
#include "social/network/KIV.h"
#include "social/network/KIVInviteInfo.h"
#include "social/network/KIVPostInfo.h"
#include "social/network/KIVUser.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace tessaly {

namespace {

// The moment a user marked not invited is stored with: long before any invitation lapses.
constexpr double kDistantPast = -62135596800.0;
// The panel whose text 19 (joining) or 20 (sending) stands before the reward amount.
constexpr const char* kInviteTexts = "FacebookInvite";
// Used for OpenFeint and Game Center only; the e-mail takes its subject from the game rules.
constexpr const char* kInviteSubject = "Let's play Tessaly Mobile!";

// The invitation's words and reward are read from the open game (the invite pages ask without a
// manager).
std::shared_ptr<GameRulesVO> inviteRules(ServerSession& server)
{
    // Null both without a game model and without rules: getInviteInfo then falls back to an empty
    // record, getInviteIncentiveText shows nothing.
    auto game = server.model<GameModel>();
    return game ? game->gameRules : nullptr;
}

std::string lowered(std::string text)
{
    // Goes through unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string replacedAll(std::string text, const std::string& what, const std::string& with)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not expanded again. The searched text must not be empty: it would be found at every
    // step and the loop would not end.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::string emailBody(ServerSession& server, const GameRulesVO& rules)
{
    // Level 1 is written when there is no user or no level definition yet.
    std::string level = "1";
    if (auto user = server.user(); user && user->currentLevelDefinition())
        level = std::to_string(intValueOf(user->currentLevelDefinition()->level));
    auto game = server.model<GameModel>();
    // A mission named "m" gives the key "m.title"; without a current mission the key is ".title".
    // A key without a text is itself put into the mail.
    const std::string missionKey
        = fmt::format("{}.title", game && game->currentMission ? game->currentMission->name.value_or("") : "");
    const std::string mission = UITextManager::getMissionTextByKey(missionKey).value_or(missionKey);
    // The level goes in before the mission, so a "%level%" inside a mission title stays as it is.
    std::string body = replacedAll(rules.emailContent.value_or(""), "%level%", level);
    body = replacedAll(std::move(body), "%mission%", mission);
    return "<html><body>" + body + "</body></html>";
}

} // namespace

std::string SocialManager::getInviteDataKey(const KIVUser& user) const
{
    // The key holds player, provider and invited user, so two players on one device keep separate
    // records: player "7" inviting user "42" of provider 2 gives "7_2_42_date". Reading and
    // writing must both build it here, or a stored date is not found again.
    auto player = server().user();
    const std::string playerId = player && player->userId() ? *player->userId() : std::string();
    return fmt::format("{}_{}_{}_date", playerId, user.associatedProvider, user.userID);
}

bool SocialManager::getAndUpdateUserInviteData(KIVUser& user) const
{
    // The flag is worked out from the stored date each time and also written into the user. No
    // date means not invited, and a date exactly kInvitedFor old has already lapsed, since the
    // comparison is strict.
    auto date = UserDefaults::standardUserDefaults()->dateForKey(getInviteDataKey(user));
    user.invited = date && RunLoop::main().now() - *date < kInvitedFor;
    return user.invited;
}

void SocialManager::setUserInviteData(const KIVUser& user) const
{
    // A user who is not invited gets a date in the distant past instead of no entry;
    // getAndUpdateUserInviteData reads both as not invited.
    auto defaults = UserDefaults::standardUserDefaults();
    const std::string key = getInviteDataKey(user);
    defaults->removeObjectForKey(key);
    defaults->setDate(user.invited ? RunLoop::main().now() : kDistantPast, key);
    // Written at once: a crash must not forget whom the player invited.
    defaults->synchronize();
}

std::optional<std::string> SocialManager::sendSocialInvite(const std::shared_ptr<KIVUser>& user)
{
    if (!user)
        return std::nullopt;
    // The user's own provider serves as the mask, so the post is filled with the words for that
    // network. An empty result means that nothing went out.
    auto key = KIV::sharedInstance().sendInviteToUsers(
        { user }, KIVUser::kEmail, getInviteInfo(server(), user->associatedProvider));
    // Only an invitation that went out is told to the server and remembered; the address book
    // sends nothing to the server.
    if (!key) {
        TRACE_LINE(kTraceWarn, "no network could invite {} on {}", user->userID, user->associatedProvider);
        return key;
    }
    if (!(user->associatedProvider & KIV::kAddressBook)) {
        addInviteRequestToList(SocialUser::initWithKIVuser(user, m_server));
        // The flag must be set before the data is written: setUserInviteData stores the present
        // time only for an invited user, and the distant past otherwise.
        user->invited = true;
        setUserInviteData(*user);
    }
    return key;
}

void SocialManager::addInviteRequestToList(const std::shared_ptr<SocialUser>& user)
{
    // Keeps null entries out of m_requestList, whose entries sendBulkInviteRequests dereferences
    // without a check.
    if (!user)
        return;
    m_requestList.push_back(user);
    startInviteTimer();
}

void SocialManager::startInviteTimer()
{
    // A running timer is left alone, so a further invitation joins the next batch and does not put
    // it off.
    if (m_requestTimer)
        return;
    // The manager holds the timer, so a strong pointer in the callback would keep both alive for
    // good.
    std::weak_ptr<SocialManager> weak = weak_from_this();
    m_requestTimer = RunLoop::main().scheduleTimer(kInviteBatchInterval, true, [weak](Timer&) {
        if (auto self = weak.lock())
            self->sendBulkInviteRequests();
    });
}

void SocialManager::sendBulkInviteRequests()
{
    // A tick that finds nothing to send ends the timer. After a single invitation the first tick
    // sends it and the second stops the timer, unless something was queued in between; the next
    // queued user starts a new one.
    if (m_requestList.empty()) {
        if (m_requestTimer) {
            m_requestTimer->invalidate();
            m_requestTimer.reset();
        }
        return;
    }
    Value ids = Value::array();
    Value typeIds = Value::dictionary();
    // Users who already play go as plain ids, the others grouped by network type. Player "5" and
    // non-players "8" and "9" of type "t" give ids ["5"] and typeIds {"t": ["8", "9"]}. An entry
    // without a network user or a known type is left out of the request.
    for (const auto& social : m_requestList) {
        if (!social->user)
            continue;
        if (social->isPlaying) {
            ids.append(Value(social->user->userID));
            continue;
        }
        auto type = SocialUser::getSocialNetworkType(social->user->associatedProvider);
        if (!type)
            continue;
        Value list = typeIds.find(*type) ? typeIds[*type] : Value::array();
        list.append(Value(social->user->userID));
        typeIds.set(*type, list);
    }
    // Kept until the server answers, so a failed batch goes out again with the next one.
    m_requestsInFlight.insert(m_requestsInFlight.end(), m_requestList.begin(), m_requestList.end());
    // Emptied before the request goes out, so users queued while the answer is pending form the
    // next batch.
    m_requestList.clear();
    server().actions()->execute<SocialRequestSend>(kBulkInviteId, weak_from_this(), { .ids = ids, .typeIds = typeIds });
}

void SocialManager::bulkInviteAnswered(bool succeeded)
{
    if (succeeded) {
        m_requestsInFlight.clear();
        return;
    }
    TRACE_LINE(
        kTraceWarn, "{} invitations not told to the server; they go with the next batch", m_requestsInFlight.size());
    // The failed batch goes in front of newer invitations, which keeps the order: in flight a, b
    // and queued c become a, b, c.
    m_requestList.insert(m_requestList.begin(), m_requestsInFlight.begin(), m_requestsInFlight.end());
    m_requestsInFlight.clear();
    // The timer may have stopped at an empty tick while the answer was pending; if it still runs,
    // this call changes nothing.
    if (!m_requestList.empty())
        startInviteTimer();
}

std::shared_ptr<KIVInviteInfo> SocialManager::getInviteInfo(ServerSession& server, int mask)
{
    auto rules = inviteRules(server);
    // Must live as long as the reference below, which points to it when there are no rules; its
    // unset fields then become empty texts.
    GameRulesVO defaults;
    const GameRulesVO& r = rules ? *rules : defaults;
    auto post = std::make_shared<KIVPostInfo>();
    const double now = RunLoop::main().now();
    // The mask may hold several bits, and all of them fill the same post. Later blocks overwrite
    // earlier ones: with Facebook and the address book both set, the link fields stay but the body
    // is the e-mail's.
    if (mask & KIV::kFacebook) {
        post->author.reset();
        auto host = ISocialManagerHost::installed();
        const std::string image = r.genericFacebookWallpostImageURL.value_or("");
        post->imageURL = host ? host->decideWhichUrl(image) : image;
        post->body = post->linkBody = r.linkBodyInviteViral.value_or("");
        post->linkTitle = r.linkTitleFacebook.value_or("");
        post->linkURL = r.appstoreLinkUrl.value_or("");
    }
    for (int bit : { KIV::kOpenFeint, KIV::kGameCenter })
        if (mask & bit) {
            post->author.reset();
            post->subject = kInviteSubject;
            post->body = r.linkBodyInviteViral.value_or("");
            post->date = now;
            post->board.reset();
        }
    if (mask & KIV::kAddressBook) {
        post->author.reset();
        post->subject = r.emailSubject.value_or("");
        post->body = emailBody(server, r);
        post->date = now;
        post->board.reset();
    }
    auto info = std::make_shared<KIVInviteInfo>();
    info->postInfo = post;
    auto host = ISocialManagerHost::installed();
    auto png = host ? host->gardenImagePng() : std::vector<std::uint8_t>();
    // Without a host or a garden picture imageData keeps its default, while the type and name
    // below are set either way.
    if (!png.empty())
        info->imageData = std::move(png);
    info->imageMimeType = "image/png";
    info->imageName = "MyGarden";
    return info;
}

std::shared_ptr<View> SocialManager::getInviteIncentiveText(ServerSession& server, const std::string& event)
{
    auto rules = inviteRules(server);
    if (!rules)
        return nullptr;
    const std::int32_t amount = rules->getIcentiveRewardAmountFor(event);
    // No rules or no positive reward gives null, whereas a rewarded event outside the two lists
    // below gives an empty clear view; callers must be ready for both.
    if (amount <= 0)
        return nullptr;
    const std::int32_t type = rules->getIcentiveRewardTypeFor(event);
    auto container = std::make_shared<View>(Rect { 0, 0, 500, 20 });
    container->setBackgroundColor(Color::clear());
    const bool join = event == "join_fb" || event == "join_openfeint" || event == "join_gamecenter";
    const bool send = event == "send_invite_fb" || event == "send_invite_openfeint" || event == "send_invite_gamecenter"
        || event == "invite_email";
    if (!join && !send)
        return container;
    const bool pad = DeviceInfo::current()->isPad();
    // The label's width fixes the row: for joining, the label ends at 90, the 26 wide icon at 116
    // and the second label starts at 120; for sending these are 70, 96 and 100. Change them
    // together.
    const double width = join ? 90 : 70;
    const Font font(ViewManager::kGameFont, join ? (pad ? 14 : 16) : 14);
    const Color colour = join ? Color::whiteColor() : Color::black();
    auto amountLabel = std::make_shared<Label>(Rect { 0, 0, width, 20 });
    amountLabel->setText(fmt::format("{} {} ", BasePanel::panelText(join ? 19 : 20, kInviteTexts), amount));
    amountLabel->setTextColor(colour);
    amountLabel->setTextAlignment(TextAlignment::Right);
    amountLabel->setFont(font);
    // The caption and amount shrink to the label rather than lose the amount.
    amountLabel->setAdjustsFontSizeToFitWidth(true);
    amountLabel->setMinimumFontSize(9);
    auto second = std::make_shared<Label>(Rect { join ? 120.0 : 100.0, 0, 300, 20 });
    second->setTextColor(colour);
    second->setFont(font);
    auto icon = std::make_shared<ImageView>(Rect { width, -5, 26, 26 });
    icon->setBackgroundColor(Color::clear());
    icon->setContentMode(ContentMode::Center);
    static const char* const kIcons[]
        = { "icon_silver.png", "icon_gold.png", "icon_energy.png", "icon_liveTile_XP.png" };
    // Reward types count from 1 and the table from 0, so type 1 is silver and type 4 experience.
    // The check keeps the index inside the table; another type leaves the icon view without a
    // picture.
    if (type >= 1 && type <= 4) {
        auto image = Image::named(kIcons[type - 1]);
        icon->setImage(image);
        icon->setAccessibilityIdentifier(kIcons[type - 1]);
    }
    container->addSubview(amountLabel);
    container->addSubview(second);
    container->addSubview(icon);
    return container;
}

std::string SocialManager::getProviderString(int providerBit)
{
    // Compares the whole value, so exactly one bit must be set; a combined mask ends in the
    // default branch with an empty text.
    switch (providerBit) {
    case KIV::kFacebook: return "fbm";
    case KIV::kAddressBook: return "iphone";
    case KIV::kOpenFeint: return "openfeint";
    case KIV::kGameCenter: return "gamecenter";
    default: TRACE_LINE(kTraceErr, "wrong mask was sent: {}", providerBit); return std::string();
    }
}

void SocialManager::sendInviteRequestwithPlayid(const std::string& playId)
{
    server().actions()->execute<SocialRequestSendWithPlayID>(kPlayIdInviteId, weak_from_this(), { .playId = playId });
}

void SocialManager::mapUserRequest(const std::string& facebookUserId)
{
    runAction(kMapUserId, MapSecondaryUserAction::kClassName,
        Value::dictionary({ { MapSecondaryUserAction::kUserIdKey, facebookUserId } }));
}

void SocialManager::mapSecondaryRequest(const Value& friendIds)
{
    runAction(kMapFriendsId, AppFriendsOnSecondaryAction::kClassName,
        Value::dictionary({ { AppFriendsOnSecondaryAction::kIdsKey, friendIds } }));
}

void SocialManager::facebookFriendsMapped(const Value& reply)
{
    const Value& community = reply["payload"]["fb_community"];
    std::vector<Value> friends;
    // The entries are deep copies, so the friends list shares nothing with the reply. A reply
    // without this array leads to an empty list.
    if (community.isArray())
        for (const Value& entry : community.items())
            friends.push_back(entry.deepCopy());
    friendModel()->setFacebookFriendsList(std::move(friends));
    isFacebookConnected = true;
    // Posted last, so listeners already find the new list and the connected flag.
    NotificationCenter::defaultCenter().post(kUpdateSocialData);
}

void SocialManager::playIdInviteAnswered(const Value& object, bool succeeded)
{
    if (succeeded) {
        auto defaults = UserDefaults::standardUserDefaults();
        defaults->setInteger(defaults->integerForKey(kDailyInviteCount) + 1, kDailyInviteCount);
        defaults->synchronize();
    }
    // Play ids are compared in lower case on both sides, so "AbC1" finds "abc1".
    const std::string invited = lowered(stringValueOf(object[SocialRequestSendWithPlayID::kReplyPlayIdKey]));
    auto friends = friendModel();
    auto community = friends->communityList();
    auto found = std::find_if(community.begin(), community.end(),
        [&](const auto& entry) { return entry && lowered(entry->playId.value_or("")) == invited; });
    // Only the first match leaves the community list, which is written back only when something
    // was removed.
    if (found != community.end()) {
        community.erase(found);
        friends->setCommunityList(std::move(community));
    }
    NotificationCenter::defaultCenter().post(kUpdateFreeInvite);
}

} // namespace tessaly
