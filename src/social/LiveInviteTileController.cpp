/*
 * Turns one invite record into a drawn card and carries out what a tap on it offers. updateTile
 * reads the record's type and fills the outlets and fields for it; inviteTileButtonPressed later
 * switches on the same type to open a popup or send an invitation. Sending stores an operation key
 * and the invited user, and inviteSendToUsers uses both to find this tile's result among the
 * notifications. The callbacks for the notification and the picture fetch hold the tile weakly, so
 * neither keeps it alive.
 */
#include "social/LiveInviteTileController.h"

#include "audio/SoundNames.h"
#include "foundation/DeviceInfo.h"
#include "foundation/StringUtils.h"
#include "foundation/UrlSession.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/Utils.h"
#include "server/texts/UITextManager.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"
#include "social/InviteSupport.h"
#include "social/InviteTileManager.h"
#include "social/SocialActions.h"
#include "social/SocialManager.h"
#include "social/SocialPopups.h"
#include "social/SocialUser.h"
#include "social/network/KIV.h"
#include "social/network/KIVResult.h"
#include "social/network/KIVUser.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"
#include "ui/View.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

constexpr const char* kTileDefaultPicture = "default_user.png";

std::string liveTileText(int key)
{
    return BasePanel::panelText(key, InviteTileManager::kTexts);
}

const char* incentiveIconFor(int rewardType)
{
    switch (rewardType) {
    case 1: return "icon_silver.png";
    case 2: return "icon_gold.png";
    case 3: return "icon_energy.png";
    case 4: return "icon_liveTile_XP.png";
    default: return nullptr;
    }
}

} // namespace

LiveInviteTileController::LiveInviteTileController(std::weak_ptr<ServerSession> server)
    : m_server(std::move(server))
{
    outlet("view", view);
    outlet("nameText", nameText);
    outlet("thumbnailImage", thumbnailImage);
    outlet("thumbnailView", thumbnailView);
    outlet("invite", invite);
    outlet("buttonText", buttonText);
    outlet("incentvieView", incentvieView);
    outlet("incentiveCost", incentiveCost);
    outlet("silverIcon", silverIcon);
    outlet("checkMark", checkMark);
    action("inviteTileButtonPressed:", [this](Control&) { inviteTileButtonPressed(); });
}

// The constructor is private, so the tile is made with new, and init runs only after a shared_ptr
// owns it because weak_from_this is empty before that.
std::shared_ptr<LiveInviteTileController> LiveInviteTileController::create(std::weak_ptr<ServerSession> server)
{
    std::shared_ptr<LiveInviteTileController> tile(new LiveInviteTileController(std::move(server)));
    tile->init();
    return tile;
}

void LiveInviteTileController::init()
{
    auto loaded = LayoutLoader::load(kLayoutName, *this);
    if (!loaded || !view) {
        // Without its layout the tile is an empty card that answers nothing.
        TRACE_LINE(kTraceErr, "layout {}: {}", kLayoutName, loaded ? "no view" : loaded.error());
        view = std::make_shared<View>(Rect(0, 0, 86, 130));
    }
    if (checkMark)
        checkMark->setHidden(true);
    ViewManager::setCustomFont(*view);
    std::weak_ptr<LiveInviteTileController> weak = weak_from_this();
    // The observer is registered under this, the same key the destructor passes to remove it. The
    // notification is not tied to one invitation, so inviteSendToUsers sorts the results by
    // operation key.
    NotificationCenter::defaultCenter().addObserver(
        KIV::kSendInviteComplete, nullptr, this, [weak](const Notification& n) {
            if (auto tile = weak.lock())
                tile->inviteSendToUsers(n);
        });
}

LiveInviteTileController::~LiveInviteTileController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    dropPictureTask();
}

void LiveInviteTileController::dropPictureTask()
{
    if (m_pictureTask)
        m_pictureTask->cancel();
    m_pictureTask.reset();
}

// Collects the chunks in a buffer shared by the data and finish handlers and decodes the whole at
// the end. The caller must have put the address in m_thumbnailName first, because the finish
// handler compares the two and draws nothing on a mismatch.
void LiveInviteTileController::loadPictureFromAddress(const std::string& address)
{
    dropPictureTask();
    UrlRequest request(address);
    request.timeoutSeconds = kPictureTimeoutSeconds;
    std::weak_ptr<LiveInviteTileController> weak = weak_from_this();
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    UrlTaskHandlers handlers;
    handlers.onData
        = [bytes](std::span<const std::uint8_t> chunk) { bytes->insert(bytes->end(), chunk.begin(), chunk.end()); };
    handlers.onFinish = [weak, bytes, address] {
        auto tile = weak.lock();
        if (!tile)
            return;
        tile->m_pictureTask.reset();
        auto picture = Image::fromData(*bytes);
        // A picture that decodes but no longer matches the tile's content is dropped without a
        // warning; only bytes that do not decode are logged.
        if (picture && *picture && tile->m_thumbnailName == address)
            tile->thumbnailImage->setImage(*picture);
        else if (!picture || !*picture)
            TRACE_LINE(kTraceWarn, "live tile picture {} is not a picture", address);
    };
    handlers.onFailure = [weak, address](const UrlError&) {
        TRACE_LINE(kTraceWarn, "live tile picture {} could not be loaded", address);
        if (auto tile = weak.lock())
            tile->m_pictureTask.reset();
    };
    m_pictureTask = UrlSession::shared().start(std::move(request), std::move(handlers));
}

// Clears what the previous record or tap left behind, sizes the card by whether there is an
// incentive, puts in the default picture and then lets the type's case fill in the rest. A record
// that is not keyed, or a tile without its button outlet, returns before anything changes.
void LiveInviteTileController::updateTile(const Value& record)
{
    if (!record.isKeyed() || !invite)
        return;
    dropPictureTask();
    invite->setEnabled(true);
    checkMark->setHidden(true);
    silverIcon->setHidden(true);
    const bool pad = DeviceInfo::current()->isPad();
    const Rect frame = view->frame();
    const Value* incentive = record.find("incentive");
    if (incentive && !incentive->isNullish()) {
        incentvieView->setHidden(false);
        // Only the size changes, the origin stays. With an incentive the card is 130 high on a pad
        // and 180 elsewhere; without one it is 108 or 148, that is 22 or 32 less.
        view->setFrame(pad ? Rect(frame.x(), frame.y(), 85, 130) : Rect(frame.x(), frame.y(), 116, 180));
        incentiveCost->setText(liveTileText(1) + " " + stringValueOf(*incentive));
        m_iconName.clear();
        // An incentivetype of 2 gives icon_gold.png. A type outside 1 to 4 gives null, so the icon
        // stays hidden as set above and the cost stands alone.
        if (const char* icon = incentiveIconFor(intValueOf(record["incentivetype"]))) {
            silverIcon->setImage(Image::named(icon));
            silverIcon->setHidden(false);
            m_iconName = icon;
        }
    } else {
        incentvieView->setHidden(true);
        m_iconName.clear();
        view->setFrame(pad ? Rect(frame.x(), frame.y(), 85, 108) : Rect(frame.x(), frame.y(), 116, 148));
    }
    type = intValueOf(record["type"]);
    thumbnailImage->setImage(Image::named(kTileDefaultPicture));
    m_thumbnailName = kTileDefaultPicture;
    thumbnailImage->setHidden(false);
    thumbnailView->setHidden(true);
    const Value& data = record["data"];
    switch (type) {
    case InviteTileManager::kCrossPromoTile: {
        xPromoData = data;
        nameText->setText(
            UITextManager::crossPromotedGameTitle(longLongValueOf(data["game_id"]), stringValueOf(data["game_title"])));
        const std::string picture = stringValueOf(data["image_url"]);
        if (picture.find("://") != std::string::npos) {
            // An offer that names its picture by address, as the more-games panel reads it.
            m_thumbnailName = picture;
            loadPictureFromAddress(picture);
        } else {
            // An image_url without a scheme is a bare name: garden becomes img/xpromo/garden.jpg.
            m_thumbnailName = fmt::format("img/xpromo/{}.jpg", picture);
            Utils::loadImageForPath(m_thumbnailName, thumbnailImage);
        }
        buttonText->setText(liveTileText(5));
        break;
    }
    case InviteTileManager::kSocialInviteTile:
    case InviteTileManager::kContactsInviteTile: {
        thumbnailImage->setHidden(true);
        socialUser.reset();
        kivUser = KIVUser::from(data);
        nameText->setText(kivUser ? kivUser->firstName : std::string());
        // The list is copied because removing a child changes the subviews being walked. The old
        // avatar has to go first, since the profile picture is drawn into this same view.
        for (auto child : std::vector<std::shared_ptr<View>>(thumbnailView->subviews()))
            child->removeFromSuperview();
        if (kivUser) {
            socialUser = SocialUser::initWithKIVuser(kivUser);
            if (socialUser)
                socialUser->getProfilePicture(thumbnailView);
        }
        thumbnailView->setHidden(false);
        m_thumbnailName.clear();
        buttonText->setText(liveTileText(type == InviteTileManager::kSocialInviteTile ? 3 : 4));
        break;
    }
    case InviteTileManager::kLoginTile: {
        // For a login record the data is the network number itself, not a dictionary. Anything but
        // Facebook or OpenFeint ends up as Game Center in both choices below.
        networkType = intValueOf(data);
        const char* name = networkType == KIV::kFacebook ? "Facebook"
            : networkType == KIV::kOpenFeint             ? "Openfeint"
                                                         : "GameCenter";
        const char* logo = networkType == KIV::kFacebook ? "fb_logo.png"
            : networkType == KIV::kOpenFeint             ? "of_logo.png"
                                                         : "gc_logo.png";
        nameText->setText(name);
        thumbnailImage->setImage(Image::named(logo));
        m_thumbnailName = logo;
        buttonText->setText(liveTileText(2));
        break;
    }
    default: TRACE_LINE(kTraceWarn, "live tile record of unknown type {}", type); break;
    }
    TRACE_LINE(kTraceInfo, "live tile shows type {} \"{}\"", type, nameText->text());
}

// Acts on the type of the record drawn last, and ends by asking the manager for an update even
// when the type has no action of its own.
void LiveInviteTileController::inviteTileButtonPressed()
{
    auto views = ViewManager::sharedInstance();
    if (views && views->hooks().playSound)
        views->hooks().playSound(sounds::kButtonClickYes);
    // Kept alive through the tap: the manager's update may redraw the tile.
    auto self = shared_from_this();
    switch (type) {
    case InviteTileManager::kLoginTile:
        if (views)
            views->showSocialPopup(Value::dictionary({ { "index", Value::integer(4) } }));
        invite::track({ "livetile", "social_login", true, nameText->text(), true });
        break;
    case InviteTileManager::kSocialInviteTile:
    case InviteTileManager::kContactsInviteTile: {
        if (type == InviteTileManager::kSocialInviteTile)
            checkMark->setHidden(false);
        // The key and the invited user are kept apart from kivUser because updateTile may put
        // another person there before the result arrives.
        operationKey = SocialManager::sharedInstance()->sendSocialInvite(kivUser);
        sendInviteKIVUser = kivUser;
        // Disabled so that a second tap cannot send the invitation again while the first is
        // pending; a failed result or the next updateTile enables it.
        invite->setEnabled(false);
        InviteTileManager::sharedInstance()->setLiveTileTimeOut();
        const int provider = kivUser ? kivUser->associatedProvider : 0;
        invite::track({ "livetile", "social_invite", true, SocialManager::getProviderString(provider), true });
        break;
    }
    case InviteTileManager::kCrossPromoTile:
        if (views)
            views->showPopup(names::kMoreGamesViewController, views->popupLayer().get(), Value());
        invite::track({ "livetile", "tap_xpromo", true, std::nullopt, true });
        break;
    default: break;
    }
    InviteTileManager::sharedInstance()->updateLiveTileUIForced(false);
}

std::shared_ptr<KIVResult> LiveInviteTileController::unpackKIVResultForProvider(
    int provider, const KIVResult& metaResult)
{
    return metaResult.resultForProvider(provider);
}

// Settles the invitation this tile sent last. The result must carry the stored operation key, and
// the entry for the invited user's provider gives the error code. Code 0 marks the user as
// invited, while any other code takes the tap's changes back.
void LiveInviteTileController::inviteSendToUsers(const Notification& notification)
{
    auto result = KIVResult::from(notification.userInfo);
    if (!result || !operationKey || result->operationKey != operationKey || !sendInviteKIVUser)
        return;
    const int provider = sendInviteKIVUser->associatedProvider;
    auto entry = unpackKIVResultForProvider(provider, *result);
    const int code = entry ? entry->errorCode : 0;
    auto manager = SocialManager::sharedInstance();
    if (code == 0) {
        // A contact's invitation is remembered as sent too, so the contact is not offered (and
        // paid for) again; a friend's was marked when it went out.
        sendInviteKIVUser->invited = true;
        manager->setUserInviteData(*sendInviteKIVUser);
        // Only an address-book contact leads to the reward call. It gets the tile as a weak
        // delegate, so a pending answer does not keep the tile alive.
        if (provider == KIV::kAddressBook)
            ServerSession::of(m_server).actions()->execute<CollectRewardAction>(kRewardActionId,
                std::weak_ptr<ActionManagerDelegate>(shared_from_this()), { .event = kContactRewardEvent, .value = 1 });
        TRACE_LINE(kTraceInfo, "live tile invitation of {} sent", sendInviteKIVUser->userID);
        return;
    }
    // The popup is limited to code 5 from Facebook; other failures only restore the tile and log
    // the code.
    if (code == kFacebookInviteFailed && provider == KIV::kFacebook)
        SocialPopups::showInviteFailPopup();
    // This undoes what the tap did, and the flag is stored as false again so that the user does
    // not stay recorded as invited.
    invite->setEnabled(true);
    checkMark->setHidden(true);
    sendInviteKIVUser->invited = false;
    manager->setUserInviteData(*sendInviteKIVUser);
    TRACE_LINE(kTraceWarn, "live tile invitation failed: code {}", code);
}

void LiveInviteTileController::executionCompletedWithActionId(int actionId, const Value&)
{
    TRACE_LINE(kTraceInfo, "live tile reward call {} answered", actionId);
}

// Reads most values back from the widgets; a hidden incentive or icon comes out as an empty value.
// Picture names come from m_iconName and m_thumbnailName, which updateTile has to keep in step
// with the images it sets. A tile without its button outlet gives an empty dictionary.
Value LiveInviteTileController::state() const
{
    if (!invite)
        return Value::dictionary();
    return Value::dictionary({ { "type", type }, { "name", nameText->text() }, { "button", buttonText->text() },
        { "buttonEnabled", invite->isEnabled() }, { "checkMark", !checkMark->isHidden() },
        { "incentive", incentvieView->isHidden() ? Value() : Value(incentiveCost->text()) },
        { "incentiveIcon", silverIcon->isHidden() ? Value() : Value(m_iconName) }, { "thumbnail", m_thumbnailName },
        { "avatar", !thumbnailView->isHidden() } });
}

} // namespace tessaly
