#include "social/VisitFriendsGardenController.h"

#include "server/Logger/TraceLog.h"
#include "shell/ViewManager.h"
#include "social/SocialManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

VisitFriendsGardenController::VisitFriendsGardenController()
{
    outlet("displayNameLabel", displayNameLabel);
    outlet("levelLabel", levelLabel);
    outlet("likesLabel", likesLabel);
    outlet("likeButton", likeButton);
    outlet("exclamation", exclamation);
    outlet("nbrPhoto", nbrPhoto);
    action("likeButtonClicked:", [](Control&) { SocialManager::sharedInstance()->likeVisitedGarden(); });
    // The Blitz help popup comes with the quests; until then the mark only shows.
    action("blitzButtonClicked:", [](Control&) { TRACE_LINE(kTraceInfo, "Blitz mark tapped (no help popup yet)"); });
}

bool VisitFriendsGardenController::init()
{
    BasePanel::init();
    if (!loadLayout(kLayoutName))
        return false;
    ViewManager::setCustomFont(*view());
    return true;
}

void VisitFriendsGardenController::updateName(const std::string& name, int level, int likes, bool likeAllowed)
{
    TRACE_LINE(kTraceInfo, "visit banner for {}", name);
    displayNameLabel->setText(name);
    displayNameLabel->setHidden(name.empty());
    levelLabel->setText(std::to_string(level));
    setLikes(likes);
    likeButton->setHidden(!likeAllowed);
}

void VisitFriendsGardenController::setLikes(int likes)
{
    likesLabel->setText(ViewManager::getCommaSeparatedString(likes));
}

void VisitFriendsGardenController::hideLikeButton()
{
    likeButton->setHidden(true);
}

void VisitFriendsGardenController::setBlitzMarkVisible(bool visible)
{
    exclamation->setHidden(!visible);
}

void VisitFriendsGardenController::cleanup()
{
    if (view())
        view()->removeFromSuperview();
}

} // namespace tessaly
