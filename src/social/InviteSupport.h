#pragma once

#include "ui/TextField.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class BaseGridView;
class GameModel;
class GameRulesVO;
class ServerSession;
class SocialUser;

// What the invite screens share: the game model and its rules, the analytics events they report,
// and the name search of their grids.
namespace invite {

// The incentive event of an invitation by a contact's address (the game rules' incentives).
inline constexpr const char* kContactsIncentiveEvent = "invite_email";

// Of the game's server session.
std::shared_ptr<GameModel> gameModel(ServerSession& server);
std::shared_ptr<GameRulesVO> gameRules(ServerSession& server);

// One analytics game action, sent through the tracker; an installed observer sees it too.
struct TrackedAction {
    std::string context;
    std::string action;
    bool stats = true;
    std::optional<std::string> name;
    bool engaged = true;
};
void track(const TrackedAction& event);
using TrackObserver = std::function<void(const TrackedAction&)>;
// Answers the previous observer.
TrackObserver setTrackObserver(TrackObserver observer);

// The people whose network first or last name begins with the text, ignoring case, in order; all
// of them for an empty text.
std::vector<std::shared_ptr<SocialUser>> matchingNames(
    const std::vector<std::shared_ptr<SocialUser>>& people, const std::string& text);

// Shows `people` as the grid's tiles, one per person in order, and keeps them in `shown` (what the
// grid's taps and the send read back).
void showPeople(BaseGridView& grid, std::vector<std::shared_ptr<SocialUser>>& shown,
    std::vector<std::shared_ptr<SocialUser>> people);

// The invite grids' search field: the return key puts the keyboard away, and the text searches
// when editing ends.
class SearchFieldDelegate : public TextFieldDelegate {
public:
    virtual void applySearch(const std::string& text) = 0;
    bool textFieldShouldReturn(TextField& field) override;
    void textFieldDidEndEditing(TextField& field) override;
};

} // namespace invite
} // namespace tessaly
