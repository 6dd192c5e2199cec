#pragma once

// The player, shop and mission models with a gateway that never reaches a network: a network
// controller that has no meta data holds every call, so a test reads the command and arguments of
// the held call and answers it through the data manager as a server reply would arrive (records
// attached as the decoder attaches them). Recording fakes stand in for the later subsystems.

#include "amf/KeyedDecoder.h"
#include "amf/RecordRegistry.h"
#include "server/Backend/DataManager.h"
#include "server/NetController/NetController.h"
#include "server/ServerRecords.h"
#include "server/actionInterface/ActionManager.h"
#include "server/fakes/RecordingGameServices.h"
#include "server/fakes/RecordingPopupPresenter.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/ModelRegistration.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/player/HOGShopSellItemDataAction.h"
#include "server/player/QuestProgressIntake.h"
#include "server/player/UserModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/LevelDefinitionVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "src/server/models/ModelTestSupport.h"

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace tessaly::test {

// What a caller's delegate heard.
class HeardDelegate : public ActionManagerDelegate {
public:
    explicit HeardDelegate(bool handlesFailures = false)
        : m_handles(handlesFailures)
    {
    }
    void executionCompletedWithActionId(int actionId, const Value& object) override
    {
        completed.emplace_back(actionId, object);
    }
    bool executionFailedWithActionId(int actionId, const Value& object) override
    {
        failed.emplace_back(actionId, object);
        return m_handles;
    }
    std::vector<std::pair<int, Value>> completed;
    std::vector<std::pair<int, Value>> failed;

private:
    bool m_handles;
};

class PlayerFixture : public ModelFixture {
protected:
    PlayerFixture()
    {
        m_screens = std::make_shared<RecordingGameScreens>();
        m_partner = std::make_shared<RecordingPartnerReporter>();
        m_storyQuests = std::make_shared<SetStoryQuests>();
        m_prefetcher = std::make_shared<RecordingScenePrefetcher>();
        m_serverSession->objects().gameServices = GameServices { m_screens, m_partner, m_storyQuests, m_prefetcher };

        m_popups = std::make_shared<RecordingPopupPresenter>();
        ServerServices services;
        services.popups = m_popups;
        services.gameModel = game();
        services.quests = std::make_shared<QuestProgressIntake>();
        m_serverSession->objects().services = services; // the model fixture's session ends with them

        m_actions = std::make_shared<ActionManager>();
        registerModelActions(*m_actions);
        // The game starts a purchase or a sale with its typed arguments; these tests also send
        // parameters it never would (a kind unknown, a key missing).
        m_actions->registerAction<HOGShopBuyItemDataAction>(HOGShopBuyItemDataAction::kClassName);
        m_actions->registerAction<HOGShopSellItemDataAction>(HOGShopSellItemDataAction::kClassName);
        m_serverSession->objects().actions = m_actions;
        m_net = std::make_shared<NetController>();
        m_data = std::make_shared<DataManager>(m_net);
        m_net->setBackEndServiceManager(m_data);
        m_serverSession->objects().net = m_net;
        m_serverSession->objects().data = m_data;
    }

    ~PlayerFixture() override
    {
        m_net->cancelAllRequests();
        m_serverSession->objects().data.reset();
        m_serverSession->objects().net.reset();
        m_serverSession->objects().actions.reset();
        m_serverSession->objects().gameServices.reset();
    }

    std::shared_ptr<UserModel> player() { return m_models->getModelAs<UserModel>(UserModel::kClassName); }
    std::shared_ptr<GameModel> game() { return m_models->getModelAs<GameModel>(GameModel::kClassName); }
    std::shared_ptr<HOGModel> missions() { return m_models->getModelAs<HOGModel>(HOGModel::kClassName); }

    // The level table: (level, required experience, energy cap) rows, in order.
    void useLevels(const std::vector<std::tuple<int, int, int>>& rows)
    {
        game()->levelDefinitionArray.clear();
        for (const auto& [level, required, energy] : rows) {
            game()->levelDefinitionArray.push_back(std::make_shared<LevelDefinitionVO>(decoderOf({
                { "level", level },
                { "required_xp", std::to_string(required) },
                { "max_energy", std::to_string(energy) },
            })));
        }
    }

    // Building definitions: (did, kind) pairs with art.
    void useDefinitions(const std::vector<std::pair<std::string, std::string>>& definitions)
    {
        GameModel::DecorationList list;
        for (const auto& [did, kind] : definitions) {
            list.push_back(std::make_shared<DecorationVO>(decoderOf({
                { "did", did },
                { "kind", kind },
                { "name", "building_" + did },
                { "resource_path", "building_" + did },
                { "image_path", "building_" + did },
            })));
        }
        game()->setDecorationDictionary(list);
    }

    static std::shared_ptr<MuseumDecorationVO> building(int mdid, const std::string& did, int stage = 0)
    {
        return std::make_shared<MuseumDecorationVO>(
            decoderOf({ { "mdid", mdid }, { "did", did }, { "cur_stage", std::to_string(stage) } }));
    }

    // A typed object as the reply decoder makes it: nested typed objects of registered classes
    // carry their records, built from the inside out.
    static Value decoded(const Value& sent)
    {
        if (sent.isArray()) {
            std::vector<Value> items;
            for (const Value& item : sent.items())
                items.push_back(decoded(item));
            return Value::array(std::move(items));
        }
        if (!sent.isKeyed())
            return sent;
        Dictionary members;
        for (const auto& [key, value] : sent.entries())
            members.set(key, decoded(value));
        if (!sent.isObject())
            return Value(std::move(members));
        Value object = Value::object(sent.className(), members);
        auto registry = sharedRecordRegistry();
        if (registry->contains(sent.className()))
            object.setRecord(registry->create(sent.className(), KeyedDecoder(object)));
        return object;
    }

    static Value typed(const char* className, std::initializer_list<Dictionary::Entry> members)
    {
        return Value::object(className, Dictionary(members));
    }

    // The newest held call of the command, or none.
    std::shared_ptr<AMFRemotingCall> heldCall(std::string_view command)
    {
        const auto& held = m_net->heldCalls();
        for (auto it = held.rbegin(); it != held.rend(); ++it) {
            if ((*it)->command() == command)
                return *it;
        }
        return nullptr;
    }
    std::size_t heldCount(std::string_view command)
    {
        std::size_t count = 0;
        for (const auto& call : m_net->heldCalls())
            count += call->command() == command ? 1 : 0;
        return count;
    }

    // The reply envelope around `members` (decoded), as the server's answer to the call.
    void answer(const std::shared_ptr<AMFRemotingCall>& call, std::initializer_list<Dictionary::Entry> members)
    {
        ASSERT_NE(call, nullptr);
        Dictionary envelope { { "errorVO", Value() }, { "serverTime", 1300000500 } };
        for (const auto& [key, value] : members)
            envelope.set(key, value);
        Value reply = decoded(Value(std::move(envelope)));
        auto& success = call->successFunc();
        auto& failure = call->failureFunc();
        m_data->handleServiceReply(
            reply, success ? &*success : nullptr, failure ? &*failure : nullptr, call->parserType());
    }

    // An error reply with the record's code, message and action.
    void answerError(const std::shared_ptr<AMFRemotingCall>& call, int code, const char* action)
    {
        answer(call,
            { { "errorVO",
                typed("ErrorVO", { { "errCode", code }, { "errMsg", "refused" }, { "errAction", action } }) } });
    }

    void run(int actionId, const char* name, const std::shared_ptr<ActionManagerDelegate>& delegate, Value parameters)
    {
        m_actions->executeActionId(actionId, name, delegate, std::move(parameters));
    }

    std::shared_ptr<RecordingGameScreens> m_screens;
    std::shared_ptr<RecordingPartnerReporter> m_partner;
    std::shared_ptr<SetStoryQuests> m_storyQuests;
    std::shared_ptr<RecordingScenePrefetcher> m_prefetcher;
    std::shared_ptr<RecordingPopupPresenter> m_popups;
    std::shared_ptr<ActionManager> m_actions;
    std::shared_ptr<NetController> m_net;
    std::shared_ptr<DataManager> m_data;
};

} // namespace tessaly::test
