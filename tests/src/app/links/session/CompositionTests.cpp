// The game as it starts joins every member of its services and every hook it must answer: a
// joint left empty would only show as something silently not happening.
#include "app/GameRoot.h"
#include "app/GameSession.h"
#include "app/GameViewController.h"
#include "foundation/MemberList.h"
#include "foundation/SessionChain.h"
#include "foundation/StandaloneSessions.h"
#include "garden/hud/IBuildingDrawerHost.h"
#include "garden/hud/IGardenBarsHost.h"
#include "garden/hud/ILevelUpgradeHost.h"
#include "garden/hud/ISOBottomHudController.h"
#include "garden/hud/ISOTopHudController.h"
#include "garden/hud/MaterialManager.h"
#include "garden/world/IsoManager.h"
#include "hog/play/ISceneSelectServices.h"
#include "hog/play/ISocialWallPost.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/IHOGStartup.h"
#include "quests/IQuestPopupHost.h"
#include "quests/QuestManager.h"
#include "quests/TutorialManager.h"
#include "server/Backend/DataManager.h"
#include "server/NetController/NetController.h"
#include "server/ServerServices.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ModelServices.h"
#include "server/texts/UITextManager.h"
#include "shell/IMainViewController.h"
#include "shell/IQuestArrows.h"
#include "shell/ShellSession.h"
#include "shell/ViewManager.h"
#include "social/ChallengeManager.h"
#include "social/GiftManager.h"
#include "social/ISocialGameHost.h"
#include "social/ISocialManagerHost.h"
#include "social/ISocialStartup.h"
#include "social/InviteTileManager.h"
#include "social/SocialManager.h"
#include "store/IDailyBonusPostHost.h"
#include "store/ILevelUpHost.h"
#include "store/INewsPaperHost.h"
#include "store/IOfferHost.h"
#include "store/NewsPaperManager.h"
#include "store/PaymentTransactionObserver.h"
#include "store/ProductIDCollection.h"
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
    // The struct reports its members to the list, which adds up their sizes and notes the names of
    // the empty ones.
    MemberList list;
    members.listMembers(list);
    // With members of 16, 16 and 32 bytes the sum must be 64; leaving out a 16-byte one gives 48
    // and fails. Padding counts in sizeof but not in the sum, so this works for structs whose
    // members leave no gaps.
    EXPECT_EQ(list.listedBytes(), sizeof(Members)) << name << ": a member is missing from its listMembers()";
    // Comparing with an empty list of names, instead of testing a flag, makes a failure print
    // which members are empty.
    EXPECT_EQ(list.unset(), std::vector<std::string> {}) << name << ": left empty by the game";
}

class Composition : public GameSessionFixture { };

TEST_F(Composition, TheReadyGameHasEveryServiceAndHookJoined)
{
    // Joining goes on during the start-up, so the structs are inspected once the game is ready. A
    // start that fails stops the test here.
    ASSERT_TRUE(session().runToReady());
    expectAllJoined("ServerServices", ServerServices::current());
    expectAllJoined("GameServices", GameServices::current());
    expectAllJoined("ModelServices", ModelServices::current());
    expectAllJoined("GardenHooks", IsoManager::sharedInstance()->hooks());
    expectAllJoined("ViewManager::Hooks", ViewManager::sharedInstance()->hooks());
    expectAllJoined("InviteTileManager::Hooks", InviteTileManager::sharedInstance()->hooks());
    auto scenes = HOGManager::sharedInstance();
    expectAllJoined("HOGManager::Collaborators", scenes->collaborators());
    // The scene manager keeps a second set for its start-up, which would go unchecked if just
    // collaborators() were looked at.
    expectAllJoined("HOGManager::StartupCollaborators", scenes->startupCollaborators());
    expectAllJoined("GameViewController::Collaborators", GameViewController::sharedInstance()->collaborators());
}

// The session of the ready game holds the quests and the tutorial, the store's, the social
// features', the garden bars' and the scene play's objects: each was joined to the game as it was
// made, and their accessors answer them.
TEST_F(Composition, TheSessionsObjectsAreJoinedAndAnswerTheirAccessors)
{
    ASSERT_TRUE(session().runToReady());
    tessaly::GameSession* game = session().root().session();
    // The blocks below dereference the session, so the test must stop if there is none.
    ASSERT_NE(game, nullptr);
    {
        // Each block has its own scope, so the trace names the part in its failures and ends with
        // it.
        SCOPED_TRACE("quests");
        QuestSession& quests = game->quests();
        // These comparisons are by identity: the static accessor must answer the very object the
        // session holds, not an equal or second one.
        EXPECT_EQ(QuestManager::sharedInstance(), quests.questManager());
        EXPECT_EQ(QuestUIManager::sharedInstance(), quests.questUIManager());
        expectAllJoined("QuestUIManager::Hooks", quests.questUIManager()->hooks());
        EXPECT_NE(quests.questManager()->display(), nullptr);
        // One object fills several roles: the icon manager is also the quest manager's listener
        // and the installed quest arrows.
        EXPECT_EQ(quests.questManager()->listener(), quests.questUIManager());
        EXPECT_EQ(IQuestArrows::installed(), quests.questUIManager());
        // Checked on its own first, because two null pointers would pass the equality that
        // follows.
        EXPECT_NE(quests.objects().popupHost, nullptr);
        EXPECT_EQ(IQuestPopupHost::installed(), quests.objects().popupHost);
        // Both service structs must lead to the same quest manager, or parts of the game would
        // work on different quest states.
        EXPECT_EQ(ServerServices::current().quests, quests.questManager());
        EXPECT_EQ(GameServices::current().quests, quests.questManager());
    }
    {
        SCOPED_TRACE("store");
        StoreSession& store = game->store();
        // Comes before the comparisons, so that a part left null is reported here and cannot match
        // a host that was never installed.
        expectAllJoined("StoreSession::Parts", store.parts());
        EXPECT_EQ(INewsPaperHost::installed(), store.parts().newsPaperHost);
        EXPECT_EQ(IOfferHost::installed(), store.parts().offerHost);
        EXPECT_EQ(IDailyBonusPostHost::installed(), store.parts().dailyBonusPostHost);
        EXPECT_EQ(ILevelUpHost::installed(), store.parts().levelUpHost);
        EXPECT_EQ(ProductIDCollection::sharedInstance(), store.parts().productIds);
        EXPECT_EQ(PaymentTransactionObserver::sharedInstance(), store.parts().purchaseObserver);
        // The start-up asked the session's store for the newspaper.
        EXPECT_NE(store.newsPaperManagerIfMade(), nullptr);
        EXPECT_EQ(NewsPaperManager::sharedInstanceIfMade(), store.newsPaperManagerIfMade());
    }
    {
        SCOPED_TRACE("social");
        SocialSession& social = game->social();
        expectAllJoined("SocialSession::Parts", social.parts());
        EXPECT_EQ(ISocialManagerHost::installed(), social.parts().managerHost);
        EXPECT_EQ(ISocialGameHost::installed(), social.parts().gameHost);
        // The start-up loaded the neighbours through the session's manager.
        ASSERT_NE(social.manager(), nullptr);
        // The same manager must answer under its own class and as the start-up interface, which
        // keeps the loaded neighbours in one place.
        EXPECT_EQ(SocialManager::existingInstance(), social.manager());
        EXPECT_EQ(ISocialStartup::sharedInstance(), social.manager());
    }
    {
        SCOPED_TRACE("garden");
        GardenSession& garden = game->garden();
        expectAllJoined("GardenSession::Parts", garden.parts());
        EXPECT_EQ(IGardenBarsHost::installed(), garden.parts().barsHost);
        EXPECT_EQ(IBuildingDrawerHost::installed(), garden.parts().buildingDrawerHost);
        EXPECT_EQ(ILevelUpgradeHost::installed(), garden.parts().levelUpgradeHost);
        // The ready garden shows both bars, made on this game's view manager.
        ASSERT_NE(garden.bars().top, nullptr);
        // Both bars have to exist before the identity checks, which would also hold for two nulls.
        ASSERT_NE(garden.bars().bottom, nullptr);
        EXPECT_EQ(ISOTopHudController::sharedInstance(), garden.bars().top);
        EXPECT_EQ(ISOBottomHudController::getSharedInstance(), garden.bars().bottom);
    }
    {
        SCOPED_TRACE("scenes");
        SceneSession& scenes = game->scenes();
        ASSERT_NE(scenes.objects().manager, nullptr);
        EXPECT_EQ(HOGManager::sharedInstance(), scenes.objects().manager);
        // The interface the start-up uses leads to the same manager as the class accessor.
        EXPECT_EQ(IHOGStartup::sharedInstance(), scenes.objects().manager);
        // For these two just their being installed is checked; nothing in the session is compared
        // with them.
        EXPECT_NE(ISceneSelectServices::installed(), nullptr);
        EXPECT_NE(ISocialWallPost::installed(), nullptr);
    }
    {
        SCOPED_TRACE("server");
        ServerSession::Parts& server = game->server().objects();
        // These parts are dereferenced below, so the test stops if one of them is not set.
        ASSERT_TRUE(server.models && server.actions && server.net && server.data && server.texts);
        EXPECT_EQ(ModelManager::getModelManagerInstance(), *server.models);
        EXPECT_EQ(ActionManager::sharedInstance(), *server.actions);
        EXPECT_EQ(NetController::instance(), *server.net);
        EXPECT_EQ(DataManager::getSharedInstance(), *server.data);
        EXPECT_EQ(UITextManager::getSharedInstance(), *server.texts);
        ASSERT_TRUE(server.services && server.gameServices && server.modelServices);
        // The session holds the service structs themselves, so addresses are compared: current()
        // must refer to the session's own struct and not to a copy.
        EXPECT_EQ(&ServerServices::current(), &*server.services);
        EXPECT_EQ(&GameServices::current(), &*server.gameServices);
        EXPECT_EQ(&ModelServices::current(), &*server.modelServices);
    }
    {
        SCOPED_TRACE("shell");
        ShellSession::Parts& shell = game->shell().parts();
        ASSERT_NE(shell.viewManager, nullptr);
        EXPECT_EQ(ViewManager::sharedInstance(), shell.viewManager);
        // The shell's part, the interface accessor and the class accessor must all lead to the
        // controller that the game root owns.
        EXPECT_EQ(shell.mainViewController, session().root().gameViewController());
        EXPECT_EQ(IMainViewController::shared(), session().root().gameViewController());
        EXPECT_EQ(GameViewController::sharedInstance(), session().root().gameViewController());
        EXPECT_NE(ShellSession::offerPageMaker(), nullptr) << "a chapter on sale stands as the store's offer page";
    }
}

// A game that ends takes its quests, icons, tutorial, newspaper, purchase observer, social, gift,
// challenge and material managers, bars and scene coordinator along: nothing else keeps them, and the accessors no
// longer answer them.
TEST_F(Composition, AnEndedGameLeavesNoSessionObjectBehind)
{
    ASSERT_TRUE(session().runToReady());
    // This reference, like those to the store and garden below, is valid just until endSession();
    // afterwards the test uses the weak pointers alone.
    QuestSession& quests = session().root().session()->quests();
    // Weak pointers, because a shared pointer held by the test would itself keep the object alive
    // and make the check below fail.
    std::weak_ptr<QuestManager> manager = quests.questManager();
    std::weak_ptr<QuestUIManager> icons = quests.questUIManager();
    std::weak_ptr<TutorialManager> tutorial = quests.tutorialManager();
    StoreSession& store = session().root().session()->store();
    std::weak_ptr<NewsPaperManager> newsPaper = store.newsPaperManager();
    std::weak_ptr<PaymentTransactionObserver> purchases = store.parts().purchaseObserver;
    std::weak_ptr<SocialManager> social = session().root().session()->social().manager();
    // Gifts, challenges and materials are reached through their static accessors while the game
    // still runs; asked after its end, these could not tell about the game's own objects.
    std::weak_ptr<GiftManager> gifts = GiftManager::sharedInstance();
    std::weak_ptr<ChallengeManager> challenges = ChallengeManager::sharedInstance();
    std::weak_ptr<MaterialManager> materials = MaterialManager::sharedInstance();
    GardenSession& garden = session().root().session()->garden();
    std::weak_ptr<ISOTopHudController> topBar = garden.bars().top;
    std::weak_ptr<ISOBottomHudController> bottomBar = garden.bars().bottom;
    std::weak_ptr<HOGManager> scenes = session().root().session()->scenes().objects().manager;
    std::weak_ptr<ViewManager> views = ViewManager::sharedInstance();
    std::weak_ptr<ModelManager> models = ModelManager::getModelManagerInstance();
    std::weak_ptr<NetController> net = NetController::instance();
    std::weak_ptr<ISceneSelectServices> sceneSelect = ISceneSelectServices::installed();
    std::weak_ptr<ISocialWallPost> wallPost = ISocialWallPost::installed();
    // The one step under test: what follows looks at the state after the game is gone.
    endSession();
    // A weak pointer expires when the last shared owner lets go, so a single forgotten reference,
    // for instance in a callback or a static, makes its line fail.
    EXPECT_TRUE(manager.expired());
    EXPECT_TRUE(icons.expired());
    EXPECT_TRUE(tutorial.expired());
    EXPECT_TRUE(newsPaper.expired());
    EXPECT_TRUE(purchases.expired());
    EXPECT_TRUE(social.expired());
    EXPECT_TRUE(gifts.expired());
    EXPECT_TRUE(challenges.expired());
    EXPECT_TRUE(materials.expired());
    EXPECT_TRUE(topBar.expired());
    EXPECT_TRUE(bottomBar.expired());
    EXPECT_TRUE(scenes.expired());
    EXPECT_TRUE(sceneSelect.expired());
    EXPECT_TRUE(wallPost.expired());
    EXPECT_TRUE(models.expired()) << "the game's models go with it";
    // What a program without a game (a tool) asks next answers from its own standalone sessions,
    // never from the ended game's objects.
    StandaloneSessions program;
    // Neither the view manager nor the network controller is checked for expiry above. lock()
    // gives the old object if something still holds it and null if not, so the accessor must
    // answer an object, and a different one.
    EXPECT_NE(ViewManager::sharedInstance(), views.lock()) << "the game's view manager no longer answers";
    EXPECT_NE(NetController::instance(), net.lock()) << "the game's network controller no longer answers";
    // This accessor and the next do not make an object on demand, so null shows that no session
    // answers for the ended one.
    EXPECT_EQ(SocialManager::existingInstance(), nullptr);
    EXPECT_EQ(NewsPaperManager::sharedInstanceIfMade(), nullptr);
    EXPECT_EQ(IOfferHost::installed(), nullptr);
    // The quest and scene floors offer no standalone session: with the game gone none of theirs is
    // open.
    EXPECT_EQ(SessionChain<QuestSession>::current(), nullptr);
    // Null here means that the ended game also took its scene session off the chain; a session
    // left there would go on answering later callers.
    EXPECT_EQ(SessionChain<SceneSession>::current(), nullptr);
}

} // namespace
} // namespace tessaly::test
