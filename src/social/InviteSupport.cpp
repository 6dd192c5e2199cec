/*
 * Gathers what the invite pages share: access to the game model and rules, event tracking, name
 * search and filling a grid with people. Tracked events go to the tracker and then to one optional
 * observer held in a single slot. A search narrows a list through matchingNames, and showPeople
 * puts a list on screen.
 */
#include "social/InviteSupport.h"

#include "BITracker/TrackerWrapper.h"
#include "foundation/StringUtils.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "shell/basegrid/BaseGridView.h"
#include "social/SocialUser.h"
#include "social/UserTileView.h"
#include "social/network/KIVUser.h"
#include "ui/TableView.h"

namespace tessaly::invite {

namespace {

TrackObserver& trackObserverSlot()
{
    static TrackObserver observer;
    return observer;
}

// Only the name is lower-cased here; the caller must pass text that is already folded, or capitals
// in it would not match.
bool beginsWithFolded(const std::string& name, const std::string& foldedText)
{
    return toLowerAscii(name).starts_with(foldedText);
}

} // namespace

std::shared_ptr<GameModel> gameModel(ServerSession& server)
{
    return server.model<GameModel>();
}

std::shared_ptr<GameRulesVO> gameRules(ServerSession& server)
{
    auto game = gameModel(server);
    return game ? game->gameRules : nullptr;
}

void track(const TrackedAction& event)
{
    TrackerWrapper::sharedInstance().trackGameActionWithContext(
        event.context, event.action, event.stats, event.name, event.engaged);
    if (auto& observer = trackObserverSlot())
        observer(event);
}

TrackObserver setTrackObserver(TrackObserver observer)
{
    // Returns the observer that was set before, so a caller can put it back; an empty one switches
    // observing off.
    return std::exchange(trackObserverSlot(), std::move(observer));
}

std::vector<std::shared_ptr<SocialUser>> matchingNames(
    const std::vector<std::shared_ptr<SocialUser>>& people, const std::string& text)
{
    // An empty search returns the list unchanged, null entries included, while a search with text
    // drops entries without a user.
    if (text.empty())
        return people;
    const std::string folded = toLowerAscii(text);
    std::vector<std::shared_ptr<SocialUser>> found;
    // Either name may match, but only from its start: "an" finds Anna and, by last name, Andrews,
    // but not Joanna.
    for (const auto& person : people)
        if (person && person->user
            && (beginsWithFolded(person->user->firstName, folded) || beginsWithFolded(person->user->lastName, folded)))
            found.push_back(person);
    return found;
}

void showPeople(BaseGridView& grid, std::vector<std::shared_ptr<SocialUser>>& shown,
    std::vector<std::shared_ptr<SocialUser>> people)
{
    // The caller's list is replaced first and the tiles are built from it, so tile and person
    // share the same index.
    shown = std::move(people);
    std::vector<Value> items;
    items.reserve(shown.size());
    for (const auto& person : shown)
        items.push_back(SocialUserTile::toValue(person));
    grid.setTiles(std::move(items));
    grid.tableView()->reloadData();
}

bool SearchFieldDelegate::textFieldShouldReturn(TextField& field)
{
    field.resignFirstResponder();
    // The search is not run here; it happens in textFieldDidEndEditing, once editing has ended.
    return false;
}

void SearchFieldDelegate::textFieldDidEndEditing(TextField& field)
{
    applySearch(field.text());
}

} // namespace tessaly::invite
