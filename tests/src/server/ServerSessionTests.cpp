#include "server/Backend/DataManager.h"
#include "server/NetController/NetController.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/texts/UITextManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tessaly {
namespace {

// One part of a session: how a test gives a session its own object, and whether the class's
// accessor answers the object that session holds.
struct PartCase {
    const char* name;
    std::function<void(ServerSession::Parts&)> hold;
    std::function<bool(ServerSession&)> answers;
    // Whether what `asked` reaches of the part (what an object made in it reaches) is what
    // `holder` holds; none for a part no object reaches through its session.
    std::function<bool(ServerSession& asked, ServerSession& holder)> reaches;
};

const PartCase kParts[] = {
    { "models", [](auto& parts) { parts.models = std::make_shared<ModelManager>(); },
        [](auto& session) { return ModelManager::getModelManagerInstance() == *session.objects().models; },
        [](auto& asked, auto& holder) { return asked.models() == *holder.objects().models; } },
    { "actions", [](auto& parts) { parts.actions = std::make_shared<ActionManager>(); },
        [](auto& session) { return ActionManager::sharedInstance() == *session.objects().actions; },
        [](auto& asked, auto& holder) { return asked.actions() == *holder.objects().actions; } },
    { "net", [](auto& parts) { parts.net = std::make_shared<NetController>(); },
        [](auto& session) { return NetController::instance() == *session.objects().net; },
        [](auto& asked, auto& holder) { return asked.network() == *holder.objects().net; } },
    { "data", [](auto& parts) { parts.data = std::make_shared<DataManager>(); },
        [](auto& session) { return DataManager::getSharedInstance() == *session.objects().data; },
        [](auto& asked, auto& holder) { return asked.data() == *holder.objects().data; } },
    { "texts", [](auto& parts) { parts.texts = std::make_shared<UITextManager>(); },
        [](auto& session) {
            return UITextManager::existing() == *session.objects().texts
                && UITextManager::getSharedInstance() == *session.objects().texts;
        },
        [](auto& asked, auto& holder) { return asked.texts() == *holder.objects().texts; } },
    { "services", [](auto& parts) { parts.services = ServerServices(); },
        [](auto& session) { return &ServerServices::current() == &*session.objects().services; },
        [](auto& asked, auto& holder) { return &asked.serverServices() == &*holder.objects().services; } },
    { "game services", [](auto& parts) { parts.gameServices = GameServices(); },
        [](auto& session) { return &GameServices::current() == &*session.objects().gameServices; },
        [](auto& asked, auto& holder) { return &asked.game() == &*holder.objects().gameServices; } },
    { "model services", [](auto& parts) { parts.modelServices = ModelServices(); },
        [](auto& session) { return &ModelServices::current() == &*session.objects().modelServices; }, nullptr },
};

ServerSession::Parts holding(const PartCase& part)
{
    ServerSession::Parts parts;
    part.hold(parts);
    return parts;
}

TEST(ServerSessionTests, EachAccessorAnswersFromTheInnermostSessionHoldingItsPart)
{
    for (const PartCase& part : kParts) {
        SCOPED_TRACE(part.name);
        ServerSession outer(holding(part));
        EXPECT_TRUE(part.answers(outer));
        {
            // A session holding none of the part leaves it to the outer one.
            ServerSession other(ServerSession::Parts {});
            EXPECT_TRUE(part.answers(outer));
            ServerSession inner(holding(part));
            EXPECT_TRUE(part.answers(inner));
            EXPECT_FALSE(part.answers(outer));
        }
        EXPECT_TRUE(part.answers(outer));
        // Given up after construction, the part is the outer sessions' again; set, it is held.
        ServerSession later(ServerSession::Parts {});
        part.hold(later.objects());
        EXPECT_TRUE(part.answers(later));
        later.objects() = {};
        EXPECT_TRUE(part.answers(outer));
    }
}

TEST(ServerSessionTests, WhatASessionReachesIsItsOwnPartEvenWithAnotherSessionInside)
{
    for (const PartCase& part : kParts) {
        if (!part.reaches)
            continue;
        SCOPED_TRACE(part.name);
        ServerSession game(holding(part));
        ServerSession partial(ServerSession::Parts {});
        ServerSession inner(holding(part));
        EXPECT_TRUE(part.reaches(game, game));
        EXPECT_TRUE(part.reaches(inner, inner));
        // A session holding none of the part reaches the innermost one holding it.
        EXPECT_TRUE(part.reaches(partial, inner));
    }
}

// A stand-in action that records the session it reaches while it runs.
class ReachingAction : public Action {
public:
    static inline ServerSession* reached = nullptr;
    void execute() override
    {
        reached = &server();
        success(Value());
    }
};

TEST(ServerSessionTests, AnActionReachesTheSessionOfTheExecutorThatMadeItWhileThatSessionIsOpen)
{
    auto gameActions = std::make_shared<ActionManager>();
    gameActions->registerAction<ReachingAction>("ReachingAction");
    auto game = std::make_unique<ServerSession>(ServerSession::Parts { .actions = gameActions });
    gameActions->setServer(game->handle());
    ServerSession inner(ServerSession::Parts {});

    // Made by the game's executor, as through the accessor of a session holding none yet.
    gameActions->executeActionId(1, "ReachingAction", {}, Value());
    EXPECT_EQ(ReachingAction::reached, game.get());
    ServerSession fresh({ .actions = nullptr });
    ActionManager::sharedInstance()->registerAction<ReachingAction>("ReachingAction");
    ActionManager::sharedInstance()->executeActionId(2, "ReachingAction", {}, Value());
    EXPECT_EQ(ReachingAction::reached, &fresh);

    // Once the game's session ends, its executor's actions reach the innermost open session.
    game.reset();
    EXPECT_TRUE(gameActions->serverHandle().expired());
    gameActions->executeActionId(3, "ReachingAction", {}, Value());
    EXPECT_EQ(ReachingAction::reached, &ServerSession::innermost());
    EXPECT_EQ(ReachingAction::reached, &fresh);
}

TEST(ServerSessionTests, APartHeldAsNoneIsMadeOnFirstAskAndEndsWithItsSession)
{
    const auto outerModels = ModelManager::getModelManagerInstance();
    const auto outerTexts = UITextManager::existing();
    std::weak_ptr<ModelManager> madeModels;
    std::weak_ptr<UITextManager> madeTexts;
    {
        ServerSession fresh({ .models = nullptr, .texts = nullptr });
        // The text store stays none until asked for; the registry is made with the server's models.
        EXPECT_EQ(UITextManager::existing(), nullptr);
        auto models = ModelManager::getModelManagerInstance();
        ASSERT_NE(models, nullptr);
        EXPECT_NE(models, outerModels);
        EXPECT_EQ(ModelManager::getModelManagerInstance(), models);
        EXPECT_NE(models->getModelAs<GameModel>(GameModel::kClassName), nullptr);
        auto texts = UITextManager::getSharedInstance();
        EXPECT_EQ(UITextManager::existing(), texts);
        madeModels = models;
        madeTexts = texts;
    }
    EXPECT_TRUE(madeModels.expired());
    EXPECT_TRUE(madeTexts.expired());
    EXPECT_EQ(ModelManager::getModelManagerInstance(), outerModels);
    EXPECT_EQ(UITextManager::existing(), outerTexts);
}

} // namespace
} // namespace tessaly
