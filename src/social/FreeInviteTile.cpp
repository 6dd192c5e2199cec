/*
 * Shows one community record in a grid tile and sends that player an invitation on a touch. The
 * constructor registers the outlets and then loads the layout that fills them; laoadTileData fills
 * the views from the record in the tile's data, and inviteButtonTouched marks that record before
 * it sends.
 */
#include "social/FreeInviteTile.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "social/CommunityUserVO.h"
#include "social/SocialManager.h"
#include "social/SocialUser.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

#include <fmt/format.h>

namespace tessaly {

FreeInviteTile::FreeInviteTile()
{
    outlet("nameText", nameText);
    outlet("levelText", levelText);
    outlet("thumbNailView", thumbNailView);
    outlet("inviteButton", inviteButton);
    outlet("check", check);
    action("inviteButtonTouched:", [this](Control&) { inviteButtonTouched(); });
    auto views = LayoutLoader::load(kClassName, *this);
    if (!views || views->empty()) {
        TRACE_LINE(kTraceErr, "the free-invite tile has no layout: {}", views ? "empty" : views.error());
        return;
    }
    setView(views->front());
}

Value FreeInviteTile::dataFor(const std::shared_ptr<CommunityUserVO>& record)
{
    return Value::object(CommunityUserVO::kClassName, Dictionary(), record);
}

std::shared_ptr<CommunityUserVO> FreeInviteTile::record() const
{
    return data().recordAs<CommunityUserVO>();
}

void FreeInviteTile::laoadTileData()
{
    auto user = record();
    // Without a view the layout did not load and the outlets cannot be relied on, so nothing below
    // may run.
    if (!user || !view())
        return;
    auto game = ViewManager::serverOf(views()).model<GameModel>();
    // A record without xp counts as "0" xp; without a game model the level shown is 1.
    const int level = game ? game->calculateLevelWithXp(intValue(user->xp.value_or("0"))) : 1;
    levelText->setText(fmt::format("{} {}", BasePanel::panelText(1, kClassName), level));
    nameText->setText(user->garden_name.value_or(""));
    inviteButton->setHidden(false);
    inviteButton->setEnabled(true);
    check->setHidden(true);
    socialUser = SocialUser::initWithBaseUser(user);
    socialUser->getProfilePicture(thumbNailView);
    // The garden name set above stands in this label until the profile name is put there.
    socialUser->getProfileName(nameText);
}

void FreeInviteTile::inviteButtonTouched()
{
    auto user = record();
    // The record's status, not the button, stops a second invitation, because laoadTileData
    // enables the button each time it fills the tile.
    if (!user || user->invitationStatus > 0)
        return;
    user->invitationStatus = 1;
    SocialManager::sharedInstance()->sendInviteRequestwithPlayid(user->playId.value_or(""));
    if (socialUser)
        socialUser->selected = true;
    check->setHidden(false);
    inviteButton->setEnabled(false);
}

} // namespace tessaly
