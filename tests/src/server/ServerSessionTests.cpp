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
};

const PartCase kParts[] = {
    { "models", [](auto& parts) { parts.models = std::make_shared<ModelManager>(); },
        [](auto& session) { return ModelManager::getModelManagerInstance() == *session.objects().models; } },
    { "actions", [](auto& parts) { parts.actions = std::make_shared<ActionManager>(); },
        [](auto& session) { return ActionManager::sharedInstance() == *session.objects().actions; } },
    { "net", [](auto& parts) { parts.net = std::make_shared<NetController>(); },
        [](auto& session) { return NetController::instance() == *session.objects().net; } },
    { "data", [](auto& parts) { parts.data = std::make_shared<DataManager>(); },
        [](auto& session) { return DataManager::getSharedInstance() == *session.objects().data; } },
    { "texts", [](auto& parts) { parts.texts = std::make_shared<UITextManager>(); },
        [](auto& session) {
            return UITextManager::existing() == *session.objects().texts
                && UITextManager::getSharedInstance() == *session.objects().texts;
        } },
    { "services", [](auto& parts) { parts.services = ServerServices(); },
        [](auto& session) { return &ServerServices::current() == &*session.objects().services; } },
    { "game services", [](auto& parts) { parts.gameServices = GameServices(); },
        [](auto& session) { return &GameServices::current() == &*session.objects().gameServices; } },
    { "model services", [](auto& parts) { parts.modelServices = ModelServices(); },
        [](auto& session) { return &ModelServices::current() == &*session.objects().modelServices; } },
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
