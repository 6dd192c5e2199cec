#pragma once

// A gateway of its own for each test: a manual-clock run loop, a temporary home, a bundle and a
// device, recording fakes for the other subsystems, and fresh NetController, DataManager and
// ActionManager instances held by the test's server session, with a few test actions and delegates.

#include "amf/KeyedDecoder.h"
#include "amf/RecordRegistry.h"
#include "foundation/FakeReachability.h"
#include "foundation/Reachability.h"
#include "server/Backend/DataManager.h"
#include "server/Backend/ProcessExit.h"
#include "server/NetController/NetController.h"
#include "server/ProgramRegion.h"
#include "server/ServerRecords.h"
#include "server/ServerServices.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/actionInterface/ServerCallAction.h"
#include "server/fakes/RecordingPopupPresenter.h"
#include "server/fakes/RecordingServices.h"
#include "src/server/ScopedEnvironment.h"
#include "support/ConsoleCapture.h"
#include "support/ManualClockFixture.h"
#include "support/TempHome.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::test {

// Counts what a delegate heard, and outlives the delegate so tests can check it afterwards.
struct DelegateLog {
    std::vector<std::pair<int, Value>> completed;
    std::vector<std::pair<int, Value>> failed;
    int destroyed = 0;
};

class RecordingDelegate : public ActionManagerDelegate {
public:
    explicit RecordingDelegate(std::shared_ptr<DelegateLog> log, bool handlesFailures = false)
        : m_log(std::move(log))
        , m_handles(handlesFailures)
    {
    }
    ~RecordingDelegate() override { ++m_log->destroyed; }
    bool executionFailedWithActionId(int actionId, const Value& object) override
    {
        m_log->failed.emplace_back(actionId, object);
        return m_handles;
    }
    void executionCompletedWithActionId(int actionId, const Value& object) override
    {
        m_log->completed.emplace_back(actionId, object);
    }

private:
    std::shared_ptr<DelegateLog> m_log;
    bool m_handles;
};

// Implements only the completion: failures are answered NO by the default.
class CompletionOnlyDelegate : public ActionManagerDelegate {
public:
    void executionCompletedWithActionId(int actionId, const Value& object) override { ++completions; }
    int completions = 0;
};

// Sends the command of its parameters ("command", "args", "parserType") as a server call.
class EchoCallAction : public ServerCallAction {
public:
    void execute() override
    {
        live().push_back(weak_from_this());
        const Value& command = m_actionParameter["command"];
        std::int32_t parserType = m_actionParameter.contains("parserType")
            ? static_cast<std::int32_t>(m_actionParameter["parserType"].asInt())
            : kParserTypeRecords;
        sendServiceCall(command.isString() ? command.asString() : "test.echo", m_actionParameter["args"], parserType);
    }
    static std::vector<std::weak_ptr<Action>>& live()
    {
        static std::vector<std::weak_ptr<Action>> actions;
        return actions;
    }
};

// A non-server action that ends only when the test says so.
class ManualAction : public Action {
public:
    void execute() override { last() = std::static_pointer_cast<ManualAction>(shared_from_this()); }
    static std::weak_ptr<ManualAction>& last()
    {
        static std::weak_ptr<ManualAction> action;
        return action;
    }
};

// Counts its updates and succeeds after the third.
class TickingAction : public Action {
public:
    TickingAction() { m_updateFrequency = 0.5f; }
    void update(Timer&) override
    {
        if (++ticks == 3)
            success(Value(ticks));
    }
    int ticks = 0;
};

class GatewayFixture : public ManualClockFixture {
protected:
    GatewayFixture()
    {
        useBundle(Value::dictionary({ { "CFBundleVersion", "1.2.5" }, { "CFBundleIdentifier", "com.tessaly.game" } }));
        m_popups = std::make_shared<RecordingPopupPresenter>();
        m_gameModel = std::make_shared<RecordingGameModelClock>();
        m_quests = std::make_shared<RecordingQuestUpdater>();
        m_texts = std::make_shared<MapPanelTextSource>();
        m_tracker = std::make_shared<RecordingErrorTracker>();
        m_parameters = std::make_shared<FixedParametersSource>();
        ServerServices services;
        services.popups = m_popups;
        services.gameModel = m_gameModel;
        services.quests = m_quests;
        services.texts = m_texts;
        services.tracker = m_tracker;
        services.parameters = m_parameters;
        m_serverSession.emplace(ServerSession::Parts { .services = services });

        m_reachability = std::make_shared<FakeReachability>();
        m_previousReachability = Reachability::setShared(m_reachability);
        m_previousExitHook = ProcessExit::setHook([this](int status) { m_exitStatuses.push_back(status); });
        m_country = ProgramRegion::countryCode();
        m_language = ProgramRegion::languageFolder();

        m_actions = std::make_shared<ActionManager>();
        m_actions->registerAction<EchoCallAction>("EchoCallAction");
        m_actions->registerAction<ManualAction>("ManualAction");
        m_actions->registerAction<TickingAction>("TickingAction");
        // The session holds the controller and the data manager from here on; resetGateway() makes them.
        m_serverSession->objects().net = nullptr;
        m_serverSession->objects().data = nullptr;
        m_serverSession->objects().actions = m_actions;
        resetGateway();
    }

    // A fresh network controller and data manager, held by the test's session.
    void resetGateway(ServerSettings settings = {})
    {
        if (m_net)
            m_net->cancelAllRequests();
        m_net = std::make_shared<NetController>(settings);
        m_data = std::make_shared<DataManager>(m_net);
        m_net->setBackEndServiceManager(m_data);
        m_serverSession->objects().net = m_net;
        m_serverSession->objects().data = m_data;
    }

    // Replaces the installed bundle's Info.plist.
    void useBundle(const Value& info)
    {
        m_bundle.reset();
        m_bundle = std::make_unique<ScopedBundle>(info);
    }

    ~GatewayFixture() override
    {
        m_serverSession->objects().actions.reset();
        m_serverSession->objects().data.reset();
        m_serverSession->objects().net.reset();
        if (m_net)
            m_net->cancelAllRequests();
        m_actions.reset();
        m_data.reset();
        m_net.reset();
        m_bundle.reset();
        ProgramRegion::setCountryCode(m_country);
        ProgramRegion::setLanguageFolder(m_language);
        ProcessExit::setHook(m_previousExitHook);
        Reachability::setShared(m_previousReachability);
        m_serverSession.reset();
    }

    // Runs EchoCallAction for `command` with the delegate and parameters given.
    void runEcho(int actionId, std::weak_ptr<ActionManagerDelegate> delegate, const std::string& command,
        Value args = Value::array(), std::int32_t parserType = kParserTypeRecords)
    {
        m_actions->executeActionId(actionId, "EchoCallAction", std::move(delegate),
            Value::dictionary({ { "command", command }, { "args", args }, { "parserType", parserType } }));
    }

    // An "errorVO" as the decoder makes it from the server's typed object.
    static Value errorRecord(Value code, Value message, Value action)
    {
        Dictionary members;
        members.set("errCode", std::move(code));
        members.set("errMsg", std::move(message));
        members.set("errAction", std::move(action));
        Value object = Value::object("ErrorVO", members);
        object.setRecord(sharedRecordRegistry()->create("ErrorVO", KeyedDecoder(object)));
        return object;
    }

    ConsoleCapture m_console; // the console's lines, for the masking checks (and a quiet run)
    TempHome m_home;
    ScopedDevice m_device;
    std::unique_ptr<ScopedBundle> m_bundle;
    std::shared_ptr<RecordingPopupPresenter> m_popups;
    std::shared_ptr<RecordingGameModelClock> m_gameModel;
    std::shared_ptr<RecordingQuestUpdater> m_quests;
    std::shared_ptr<MapPanelTextSource> m_texts;
    std::shared_ptr<RecordingErrorTracker> m_tracker;
    std::shared_ptr<FixedParametersSource> m_parameters;
    std::shared_ptr<FakeReachability> m_reachability;
    std::vector<int> m_exitStatuses;
    std::shared_ptr<NetController> m_net;
    std::shared_ptr<DataManager> m_data;
    std::shared_ptr<ActionManager> m_actions;
    // The recording services and the gateway's objects above, as the shared ones.
    std::optional<ServerSession> m_serverSession;

private:
    std::shared_ptr<Reachability> m_previousReachability;
    ProcessExit::Hook m_previousExitHook;
    std::string m_country;
    std::string m_language;
};

} // namespace tessaly::test
