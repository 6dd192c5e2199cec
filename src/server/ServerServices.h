#pragma once

#include "foundation/MemberList.h"

#include <memory>

namespace tessaly {

class IPopupPresenter;
class IGameModelClock;
class IQuestUpdater;
class IPanelTextSource;
class IErrorTracker;
class IServerParametersSource;

// What the gateway reaches in other subsystems, behind small interfaces: held by the game's server
// session (tests hold recording fakes). A service left empty is skipped, with a console line where
// the player would have seen something.
struct ServerServices {
    std::shared_ptr<IPopupPresenter> popups;
    std::shared_ptr<IGameModelClock> gameModel;
    std::shared_ptr<IQuestUpdater> quests;
    std::shared_ptr<IPanelTextSource> texts;
    std::shared_ptr<IErrorTracker> tracker;
    std::shared_ptr<IServerParametersSource> parameters;

    // Every member, by name: list a new member here too (the composition test checks that the
    // game joins it, and that none is missing from this list).
    void listMembers(MemberList& list) const
    {
        list.required("popups", popups);
        list.required("gameModel", gameModel);
        list.required("quests", quests);
        list.required("texts", texts);
        list.required("tracker", tracker);
        list.required("parameters", parameters);
    }

    // The services of the innermost server session that holds them; none without one.
    static const ServerServices& current();
};

} // namespace tessaly
