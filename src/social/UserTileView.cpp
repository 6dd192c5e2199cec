/*
 * Shows one person of an invite grid and toggles the choice of that person. The grid's value
 * carries a SocialUser, which laoadTileData turns into texts and an avatar. On a tap, tileSelected
 * flips the highlight of the avatar's border and then copies the result into the SocialUser, so
 * the border leads and the person follows. Loading can itself call tileSelected to restore a
 * choice, which works only if the border starts without highlight.
 */
#include "social/UserTileView.h"

#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "services/GameKit.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "social/InviteSupport.h"
#include "social/SocialManager.h"
#include "social/SocialUser.h"
#include "social/UserPool.h"
#include "social/network/KIV.h"
#include "social/network/KIVResult.h"
#include "social/network/KIVUser.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

constexpr const char* kUserTileTexts = "SocialTile";

bool hasBit(int provider, int bit)
{
    return (provider & bit) != 0;
}

} // namespace

// The person travels only in the attached record; the dictionary stays empty, so from() has to
// read the record and not keyed fields.
Value SocialUserTile::toValue(const std::shared_ptr<SocialUser>& user)
{
    auto tile = std::make_shared<SocialUserTile>();
    tile->socialUser = user;
    return Value::object(kClassName, Dictionary {}, tile);
}

std::shared_ptr<SocialUser> SocialUserTile::from(const Value& value)
{
    auto tile = value.recordAs<SocialUserTile>();
    return tile ? tile->socialUser : nullptr;
}

UserTileView::UserTileView()
{
    outlet("thumbnailImage", thumbnailImage);
    loadTileLayout(kLayoutName, true);
}

UserTileView::~UserTileView() = default;

std::shared_ptr<KIVResult> UserTileView::unpackKIVResultForProvider(int provider, const KIVResult& metaResult)
{
    return metaResult.resultForProvider(provider);
}

// The border is looked up by tag on each call because it belongs to the avatar inside the
// thumbnail. The result is null before an avatar is built or when the tagged view is no ImageView.
std::shared_ptr<ImageView> UserTileView::border() const
{
    if (!thumbnailImage)
        return nullptr;
    View* tagged = thumbnailImage->viewWithTag(SocialUser::kBorderTag);
    return tagged ? std::dynamic_pointer_cast<ImageView>(tagged->shared_from_this()) : nullptr;
}

void UserTileView::laoadTileData()
{
    auto person = record();
    if (!person || !person->user || !view())
        return;
    const KIVUser& user = *person->user;
    const int provider = user.associatedProvider;
    titleText->setText(user.firstName);
    checkMark->setHidden(!user.invited);
    // The first matching branch wins, so someone with both the address-book and the Facebook bit
    // is shown as a contact, with an e-mail address and no level.
    if (hasBit(provider, KIV::kAddressBook) || hasBit(provider, KIV::kGameCenter)) {
        descText->setText(user.getContactDataForCommunicationType(KIVUser::kEmail).value_or(""));
        person->getProfilePicture(thumbnailImage);
    } else if (hasBit(provider, KIV::kFacebook) || hasBit(provider, KIV::kOpenFeint)) {
        std::string caption;
        auto key = SocialUser::getUniqueSocialKeyFromKIVUser(&user);
        // A friend the pool does not know reads as one who does not play.
        const std::int32_t xp
            = key ? UserPool::sharedInstance()->getAppFriendXPForSocialKey(*key).value_or(kNotAPlayer) : kNotAPlayer;
        auto game = ViewManager::serverOf(views()).model<GameModel>();
        // kNotAPlayer has the same value as the pool's kAppFriendAsked, so a friend whose answer
        // is still pending gets an empty second line, like one who does not play.
        if (xp != kNotAPlayer && game)
            caption = fmt::format("{} {}", BasePanel::panelText(1, kUserTileTexts), game->calculateLevelWithXp(xp));
        descText->setText(caption);
        // The avatar must be built before tileSelected runs, since that call looks for the border
        // inside it.
        person->getProfilePicture(thumbnailImage);
        // A friend chosen before the grid showed gets the selected border.
        if (person->selected && hasBit(provider, KIV::kFacebook))
            tileSelected();
    }
    backgroundImage->setHighlighted(person->selected && !person->user->invited);
}

void UserTileView::tileSelected()
{
    auto person = record();
    // People already invited ignore taps, which also stops a second invitation to an OpenFeint
    // friend.
    if (!person || !person->user || person->user->invited)
        return;
    KIVUser& user = *person->user;
    const int provider = user.associatedProvider;
    auto frame = border();
    if (frame) {
        frame->setHighlighted(!frame->isHighlighted());
        if (hasBit(provider, KIV::kGameCenter)) {
            auto manager = SocialManager::sharedInstance();
            // The count is shared by the tiles through the manager. A choice that takes it one
            // over the limit is undone at once: the border goes dark and the count returns to the
            // limit.
            manager->numSelectedGCInvitingUsers += frame->isHighlighted() ? 1 : -1;
            if (manager->numSelectedGCInvitingUsers > GameKit::kMaxFriendRequestRecipients) {
                frame->setHighlighted(false);
                manager->numSelectedGCInvitingUsers -= 1;
            }
        }
    }
    // Read after the limit check, so a refused choice counts as not chosen. Without a border the
    // person also ends up unselected.
    const bool chosen = frame && frame->isHighlighted();
    if (hasBit(provider, KIV::kAddressBook) || hasBit(provider, KIV::kFacebook) || hasBit(provider, KIV::kGameCenter)) {
        person->selected = chosen;
        // Sent for choosing, for unchoosing and when loading restores a choice; it carries neither
        // the person nor the new state.
        if (hasBit(provider, KIV::kFacebook))
            NotificationCenter::defaultCenter().post(kUserTileTap, nullptr, Value());
    } else if (hasBit(provider, KIV::kOpenFeint)) {
        // OpenFeint friends are invited on the tap; the tile keeps its mark whatever the answer.
        person->selected = chosen;
        user.invited = true;
        checkMark->setHidden(false);
        operationKey = SocialManager::sharedInstance()->sendSocialInvite(person->user);
        invite::track({ "social_openfeint", "social_invite", true, std::nullopt, true });
    }
    backgroundImage->setBorderWidth(kSelectionBorderWidth);
    // Follows the person's stored state, so a refused Game Center choice clears the red frame as
    // well.
    backgroundImage->setBorderColor(person->selected ? Color::rgba(1, 0, 0) : Color::clear());
}

} // namespace tessaly
