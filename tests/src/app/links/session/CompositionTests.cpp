// The game as it starts joins every member of its services and every hook it must answer: a
// joint left empty would only show as something silently not happening.
#include "app/GameViewController.h"
#include "foundation/MemberList.h"
#include "garden/world/IsoManager.h"
#include "hog/scene/HOGManager.h"
#include "server/ServerServices.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/ModelServices.h"
#include "shell/ViewManager.h"
#include "social/InviteTileManager.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly::test {
namespace {

// Each struct names its members in listMembers(); the sizes they add up to show that none was
// left out of that list.
template <class Members> void expectAllJoined(const char* name, const Members& members)
{
    MemberList list;
    members.listMembers(list);
    EXPECT_EQ(list.listedBytes(), sizeof(Members)) << name << ": a member is missing from its listMembers()";
    EXPECT_EQ(list.unset(), std::vector<std::string> {}) << name << ": left empty by the game";
}

class Composition : public GameSessionFixture { };

TEST_F(Composition, TheReadyGameHasEveryServiceAndHookJoined)
{
    ASSERT_TRUE(session().runToReady());
    expectAllJoined("ServerServices", ServerServices::current());
    expectAllJoined("GameServices", GameServices::current());
    expectAllJoined("ModelServices", ModelServices::current());
    expectAllJoined("GardenHooks", IsoManager::sharedInstance()->hooks());
    expectAllJoined("ViewManager::Hooks", ViewManager::sharedInstance()->hooks());
    expectAllJoined("InviteTileManager::Hooks", InviteTileManager::sharedInstance()->hooks());
    auto scenes = HOGManager::sharedInstance();
    expectAllJoined("HOGManager::Collaborators", scenes->collaborators());
    expectAllJoined("HOGManager::StartupCollaborators", scenes->startupCollaborators());
    expectAllJoined("GameViewController::Collaborators", GameViewController::sharedInstance()->collaborators());
}

} // namespace
} // namespace tessaly::test
