#pragma once

#include "foundation/MemberList.h"

#include <memory>

namespace tessaly {

class IGameScreens;
class IPartnerReporter;
class IScenePrefetcher;
class IStoryQuests;

// What the player, mission and text models reach in the later subsystems, behind small
// interfaces. Held by the game's server session; tests hold recording fakes. A service that is
// left empty is skipped (with a trace); the player sees nothing of it.
struct GameServices {
    std::shared_ptr<IGameScreens> screens;
    std::shared_ptr<IPartnerReporter> partner;
    std::shared_ptr<IStoryQuests> quests;
    std::shared_ptr<IScenePrefetcher> scenes;

    // Every member, by name: list a new member here too (the composition test checks that the
    // game joins it, and that none is missing from this list).
    void listMembers(MemberList& list) const
    {
        list.required("screens", screens);
        list.required("partner", partner);
        list.required("quests", quests);
        list.required("scenes", scenes);
    }

    // The services of the innermost server session that holds them; none without one.
    static const GameServices& current();
};

} // namespace tessaly
