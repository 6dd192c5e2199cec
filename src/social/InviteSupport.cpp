#include "social/InviteSupport.h"

#include "BITracker/TrackerWrapper.h"
#include "foundation/StringUtils.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "social/SocialUser.h"
#include "social/network/KIVUser.h"

namespace tessaly::invite {

namespace {

TrackObserver& trackObserverSlot()
{
    static TrackObserver observer;
    return observer;
}

bool beginsWithFolded(const std::string& name, const std::string& foldedText)
{
    return toLowerAscii(name).starts_with(foldedText);
}

} // namespace

std::shared_ptr<GameModel> gameModel()
{
    auto models = ModelManager::getModelManagerInstance();
    return models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
}

std::shared_ptr<GameRulesVO> gameRules()
{
    auto game = gameModel();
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
    return std::exchange(trackObserverSlot(), std::move(observer));
}

std::vector<std::shared_ptr<SocialUser>> matchingNames(
    const std::vector<std::shared_ptr<SocialUser>>& people, const std::string& text)
{
    if (text.empty())
        return people;
    const std::string folded = toLowerAscii(text);
    std::vector<std::shared_ptr<SocialUser>> found;
    for (const auto& person : people)
        if (person && person->user
            && (beginsWithFolded(person->user->firstName, folded) || beginsWithFolded(person->user->lastName, folded)))
            found.push_back(person);
    return found;
}

bool SearchFieldDelegate::textFieldShouldReturn(TextField& field)
{
    field.resignFirstResponder();
    return false;
}

void SearchFieldDelegate::textFieldDidEndEditing(TextField& field)
{
    applySearch(field.text());
}

} // namespace tessaly::invite
