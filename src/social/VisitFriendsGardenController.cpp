/*
 * Runs the banner over a visited garden, with the owner's name and level, the likes or a like
 * button, and a hopping Blitz mark. init has to succeed first, because most methods use the
 * layout's views without checking them. updateName then supplies the figures, a press of the like
 * button sends the action, and executionCompletedWithActionId writes the server's new total. A
 * repeating timer starts each hop, and animateFinished brings the mark down again. The owner is
 * read from the friend model's active friend whenever it is needed.
 */
#include "social/VisitFriendsGardenController.h"

#include "foundation/StringUtils.h"
#include "server/ErrorVO.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/modelInterface/UserLikeGardenAction.h"
#include "server/player/UserModel.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MissionVO.h"
#include "shell/ViewManager.h"
#include "social/FriendModel.h"
#include "social/InviteSupport.h"
#include "social/NeighborVO.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/View.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

// The user id of a neighbour who is no game user.
constexpr const char* kNoUserId = "0";

// Answers false when the friend model, the active friend or the user id is missing; only an
// explicit "0" marks a neighbour who is no game user.
bool visitedNeighbourIsNoUser(ServerSession& server)
{
    auto friends = FriendModel::of(server);
    auto neighbour = friends ? friends->activeFriend() : nullptr;
    return neighbour && neighbour->userId && *neighbour->userId == kNoUserId;
}

} // namespace

VisitFriendsGardenController::VisitFriendsGardenController()
{
    outlet("nbrPhoto", nbrPhoto);
    outlet("displayNameLabel", displayNameLabel);
    outlet("level", level);
    outlet("likes", likes);
    outlet("m_title", m_title);
    outlet("likeButton", likeButton);
    outlet("exclamation", exclamation);
    action("likeButtonPressed:", [this](Control&) { likeButtonPressed(); });
    action("blitzExclamationClicked:", [this](Control&) { blitzExclamationClicked(); });
}

VisitFriendsGardenController::~VisitFriendsGardenController()
{
    stopTimer();
}

bool VisitFriendsGardenController::init()
{
    BasePanel::init();
    // A failed load returns before any view is touched and before the timer starts.
    if (!loadLayout(kLayoutName))
        return false;
    m_title->setText(panelText(1, kTexts));
    // Only the origin is replaced; the size stays as the layout gives it.
    Rect frame = view()->frame();
    frame.origin = { kOriginX, kOriginY };
    view()->setFrame(frame);
    view()->setBackgroundColor(Color::clear());
    ViewManager::setCustomFontAndShadow(*view());
    auto rules = invite::gameRules(server());
    auto friends = FriendModel::of(server());
    auto neighbour = friends ? friends->activeFriend() : nullptr;
    // A neighbour without a user id still passes, since the empty text differs from "0"; a missing
    // neighbour or missing rules do not.
    const bool likesShown
        = rules && rules->isGardenLikeEnable && neighbour && neighbour->userId.value_or("") != kNoUserId;
    if (!likesShown) {
        likeButton->setHidden(true);
        likes->setHidden(true);
    }
    // Taken before the first hop. Both halves of the hop and exclamationOffset measure from this
    // value, so repeated or overlapping hops cannot make the mark drift.
    m_exclamationRestY = exclamation->frame().origin.y;
    // shared_from_this needs an object already owned by a shared_ptr, so this belongs in init and
    // not in the constructor. The weak pointer keeps the timer from holding the banner alive.
    std::weak_ptr<VisitFriendsGardenController> weak
        = std::static_pointer_cast<VisitFriendsGardenController>(shared_from_this());
    // The mark hops on the run loop's clock for as long as the banner lives, shown or not.
    timer = RunLoop::main().scheduleTimer(kHopInterval, true, [weak](Timer&) {
        if (auto banner = weak.lock())
            banner->updateBlitzButton();
    });
    // Every language folder but zh_cn gets this picture; there, or when the picture is missing,
    // the button keeps the layout's own.
    if (ProgramSettings::languageFolder() != "zh_cn/")
        if (auto picture = Image::namedUncached(kLikeButtonPicture))
            likeButton->setBackgroundImage(picture);
    return true;
}

std::string VisitFriendsGardenController::likeString() const
{
    auto rules = invite::gameRules(server());
    return rules && rules->likeString ? *rules->likeString : std::string();
}

void VisitFriendsGardenController::updateName(const std::string& name, int levelNumber, int likeTotal, bool likeAllowed)
{
    TRACE_LINE(kTraceInfo, "visit banner for {}: level {}, {} likes, like {}", name, levelNumber, likeTotal,
        likeAllowed ? "allowed" : "not allowed");
    displayNameLabel->setText(name);
    level->setText(fmt::format("{} {}", panelText(3, kTexts), levelNumber));
    likes->setText(fmt::format("{} {}", panelText(4, kTexts), likeTotal));
    // Kept so that likeButtonPressed can show this total while the server's answer is pending.
    likeCount = likeTotal;
    // Button and total take turns: a garden that may be liked shows the button, any other shows
    // the total.
    likeButton->setHidden(!likeAllowed);
    likes->setHidden(likeAllowed);
    // This check comes last because it must override the visibility just set: for a neighbour who
    // is no game user both stay hidden.
    if (visitedNeighbourIsNoUser(server())) {
        likeButton->setHidden(true);
        likes->setHidden(true);
    }
}

void VisitFriendsGardenController::likeButtonPressed()
{
    auto friends = FriendModel::of(server());
    auto neighbour = friends ? friends->activeFriend() : nullptr;
    std::weak_ptr<ActionManagerDelegate> self
        = std::static_pointer_cast<VisitFriendsGardenController>(shared_from_this());
    // The banner is passed as a weak delegate, so a pending like does not keep it alive. Without
    // an active friend the action still goes out, with no visitor id.
    server().actions()->execute<UserLikeGardenAction>(
        kLikeActionId, self, { .visitor = neighbour ? neighbour->userId : std::nullopt });
    // The figure from before the like until the server answers with the new one.
    likes->setText(fmt::format("{} {}", likeString(), likeCount));
    // Hiding the button prevents a second press while the first is pending. A refusal does not
    // bring it back; updateName decides that again.
    likeButton->setHidden(true);
    likes->setHidden(false);
}

void VisitFriendsGardenController::executionCompletedWithActionId(int actionId, const Value& object)
{
    if (actionId != kLikeActionId)
        return;
    // An error object with code 0 counts as success, as does a reply without one.
    auto error = object.isKeyed() ? ErrorVO::fromValue(object["errorVO"]) : nullptr;
    if (error && error->errorCode != 0) {
        TRACE_LINE(kTraceWarn, "the like was refused ({}): the likes stay", error->errorCode);
        return;
    }
    const Value& owner = object["payload"]["communityUserVO"];
    if (!owner.isKeyed()) {
        TRACE_LINE(kTraceWarn, "the like's reply names no garden owner: the likes stay");
        return;
    }
    // The total comes from the server instead of adding one locally, so likes by others are
    // included: 12 may stay on show after the press and then become 15.
    likes->setText(fmt::format("{} {}", likeString(), intValueOf(owner["garden_liking_score"])));
}

void VisitFriendsGardenController::updateBlitzButton()
{
    View::beginAnimations(kHopAnimation);
    View::setAnimationDuration(kHopDuration);
    std::weak_ptr<VisitFriendsGardenController> weak
        = std::static_pointer_cast<VisitFriendsGardenController>(shared_from_this());
    // The handler ignores whether the animation finished, so the way down also follows an
    // interrupted rise.
    View::setAnimationDidStop([weak](const std::string&, bool, const Value&) {
        if (auto banner = weak.lock())
            banner->animateFinished();
    });
    Rect frame = exclamation->frame();
    // The target is reckoned from the rest position and not from the current frame; otherwise a
    // hop starting early would climb higher each time.
    frame.origin.y = m_exclamationRestY - kHopHeight;
    exclamation->setFrame(frame);
    View::commitAnimations();
}

void VisitFriendsGardenController::animateFinished()
{
    // Mark and rest position are copied, so the animation block does not depend on the banner
    // still existing.
    auto mark = exclamation;
    const double rest = m_exclamationRestY;
    View::animate(kHopDuration, [mark, rest] {
        Rect frame = mark->frame();
        frame.origin.y = rest;
        mark->setFrame(frame);
    });
}

double VisitFriendsGardenController::exclamationOffset() const
{
    // The presentation state gives the position on screen during the animation, while the frame
    // already holds the target. The result is positive above rest: with rest y 20 and height 10
    // the rest centre is 25, so a shown centre of 19 gives 6.
    const auto shown = exclamation->layer().presentationState();
    const double restCentre = m_exclamationRestY + exclamation->frame().size.height / 2;
    return restCentre - shown.position.y;
}

void VisitFriendsGardenController::blitzExclamationClicked()
{
    auto user = server().user();
    auto hog = server().missions();
    // The mission is null when the missions, the user or a match for the reputation is missing,
    // and the popup then gets an empty dictionary.
    auto mission = hog && user ? hog->getRandomBlitz(user->reputation()) : nullptr;
    // Without a mission for the player's reputation the help still explains Blitz; its OK only
    // closes.
    Value data = Value::dictionary();
    if (mission)
        data.set("mission", Value::object(MissionVO::kClassName, Dictionary {}, mission));
    else
        TRACE_LINE(kTraceInfo, "no Blitz mission for reputation {}", user ? user->reputation() : 0);
    if (auto views = viewManager())
        views->showPopup(names::kBlitzGameHelpPopUp, nullptr, data);
    else
        TRACE_LINE(kTraceErr, "the visit banner has no view manager: the Blitz help is not shown");
}

// Can be called repeatedly, since the pointer is cleared; hiding the mark, cleanup and the
// destructor all come through here.
void VisitFriendsGardenController::stopTimer()
{
    if (timer) {
        timer->invalidate();
        timer.reset();
    }
}

// Ends the hopping for good, as only init starts the timer. A later setBlitzMarkVisible(true)
// shows the mark standing still.
void VisitFriendsGardenController::hideBlitzExclamation()
{
    stopTimer();
    exclamation->setHidden(true);
}

void VisitFriendsGardenController::setBlitzMarkVisible(bool visible)
{
    // Leaves the timer alone, so a mark hidden here is still hopping when it is shown again.
    exclamation->setHidden(!visible);
}

void VisitFriendsGardenController::cleanup()
{
    stopTimer();
    // The view is checked because cleanup may follow an init whose layout did not load.
    if (view())
        view()->removeFromSuperview();
}

} // namespace tessaly
