/*
 * Sends a device token from the delegate through the action manager, the data manager and the net
 * controller to a local development server, then reads the server's request log to see what
 * arrived. SetUp builds that chain by hand and waits for the first metadata, so each test starts
 * with a connected session. The tests differ in what the server is told to answer, and the
 * recording popup presenter shows whether an error reached the player.
 */
#include "app/TessalyAppDelegate.h"
#include "app/startup/RegisterDeviceTokenAction.h"
#include "foundation/FakeReachability.h"
#include "foundation/Reachability.h"
#include "server/Backend/DataManager.h"
#include "server/NetController/NetController.h"
#include "server/ServerServices.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/boot/StartupDone.h"
#include "server/fakes/RecordingPopupPresenter.h"
#include "server/fakes/RecordingServices.h"
#include "src/server/ScopedEnvironment.h"
#include "support/ConsoleCapture.h"
#include "support/DevServerFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessaly {
namespace {

constexpr const char* kToken = "<0123abcd 4567ef01 89abcdef 01234567>";

// The token goes to the local server as the one argument of its command; the delegate claims a
// failure of its own action, and the server's error still reaches the player as the data manager
// decides.
class DeviceTokenServerTest : public test::DevServerFixture {
protected:
    test::DevServerOptions serverOptions() const override
    {
        test::DevServerOptions options;
        options.demoContent = false;
        return options;
    }

    void SetUp() override
    {
        // The server belongs to the base fixture, so its SetUp has to run before a reply can be
        // written or the environment address asked for.
        DevServerFixture::SetUp();
        // Has to be in place before the first metadata is requested further down, or the wait for
        // it would not find this answer.
        ASSERT_TRUE(server()
                        .writeReply("service_meta.get_meta_data",
                            R"({"payload": {"serviceMetaCollectionVo": {"gameVersion": 1, "catalogVersion": 2}}})")
                        .ok());
        m_bundle = std::make_unique<test::ScopedBundle>(Value::dictionary({ { "tsl_env", "local" },
            { "local_plist_url", server().environmentUrl() }, { "CFBundleVersion", "1.0" } }));
        // The replaced object is kept, because the setting is process-wide and TearDown has to put
        // it back.
        m_previousReachability = Reachability::setShared(std::make_shared<FakeReachability>());
        ServerServices services;
        services.popups = m_popups;
        services.parameters = std::make_shared<FixedParametersSource>();
        m_serverSession.emplace(ServerSession::Parts { .services = services });
        m_net = std::make_shared<NetController>();
        m_serverSession->objects().net = m_net;
        // The data manager is built on the net controller and then given back to it as its back
        // end, so the controller has to exist first.
        m_data = std::make_shared<DataManager>(m_net);
        m_serverSession->objects().data = m_data;
        m_net->setBackEndServiceManager(m_data);
        auto actions = std::make_shared<ActionManager>();
        // Registered under its class name before the delegate exists, so the manager can make the
        // action when a token is handed over.
        actions->registerAction<RegisterDeviceTokenAction>(RegisterDeviceTokenAction::kClassName);
        m_serverSession->objects().actions = actions;
        int loaded = 0;
        // The callback is handed over before onDesync sets the loading off, so the first metadata
        // cannot arrive unnoticed.
        m_net->reportFirstMetaData(StartupDone([&] { ++loaded; }));
        m_net->onDesync(false);
        ASSERT_TRUE(loop().runUntil([&] { return loaded == 1; }, 15));
        m_delegate = std::make_shared<TessalyAppDelegate>(TessalyAppDelegate::Parts {});
    }

    void TearDown() override
    {
        // Requests still under way are cancelled while the session and its objects exist; the
        // session goes next, and the server's fixture is torn down last.
        m_net->cancelAllRequests();
        m_serverSession.reset();
        Reachability::setShared(m_previousReachability);
        m_bundle.reset();
        DevServerFixture::TearDown();
    }

    // Registers the token and runs until the server's answer was handled.
    void registerAndWait()
    {
        m_delegate->registerDeviceToken(kToken);
        // The token is sent asynchronously, so the loop runs until no action is left running. If
        // that takes too long, the last logged request and the console lines are printed with the
        // failure.
        ASSERT_TRUE(loop().runUntil([] { return ActionManager::sharedInstance()->runningCount() == 0; }, 15))
            << server().requestLog()->back().dump() << dumpConsole();
    }

    std::string dumpConsole()
    {
        std::string text;
        for (const auto& line : m_console.lines())
            text += line.text + "\n";
        return text;
    }

    test::ConsoleCapture m_console;
    test::TempHome m_home;
    std::unique_ptr<test::ScopedBundle> m_bundle;
    std::shared_ptr<RecordingPopupPresenter> m_popups = std::make_shared<RecordingPopupPresenter>();
    std::shared_ptr<Reachability> m_previousReachability;
    std::shared_ptr<NetController> m_net;
    std::shared_ptr<DataManager> m_data;
    std::optional<ServerSession> m_serverSession;
    std::shared_ptr<TessalyAppDelegate> m_delegate;
};

TEST_F(DeviceTokenServerTest, TheTokenReachesTheServerAsItsCommandsOneArgument)
{
    ASSERT_TRUE(server().writeReply(RegisterDeviceTokenAction::kCommand, R"({"dataVO": {"registered": true}})").ok());
    registerAndWait();
    auto calls = server().requestsFor(RegisterDeviceTokenAction::kCommand);
    ASSERT_TRUE(calls.ok());
    ASSERT_EQ(calls->size(), 1u);
    // Compares the whole array, so an extra argument would fail the test as well as a changed
    // token.
    EXPECT_EQ((*calls)[0]["arguments"], nlohmann::json::array({ kToken })) << (*calls)[0].dump();
    EXPECT_TRUE(m_popups->popups().empty());
}

TEST_F(DeviceTokenServerTest, AServerErrorIsLeftToTheDataManagerOnce)
{
    // No reply for the command: the server answers an error record that asks to notify.
    registerAndWait();
    auto tokens = server().requestsFor(RegisterDeviceTokenAction::kCommand);
    ASSERT_TRUE(tokens) << tokens.error();
    EXPECT_EQ(tokens->size(), 1u) << "a failed token is not retried";
    // Exactly one popup: the error is shown, and the delegate adds none of its own.
    EXPECT_EQ(m_popups->popups().size(), 1u);
}

// The device hands its token over at launch and again as the garden is ready: the server hears
// it once, unless the first send failed.
TEST_F(DeviceTokenServerTest, ATokenHandedOverAgainReachesTheServerOnceUnlessItFailed)
{
    struct Case {
        bool firstAnswered;
        std::size_t sends;
    };
    for (const Case& c : { Case { true, 1 }, Case { false, 2 } }) {
        SCOPED_TRACE(c.firstAnswered ? "first answered" : "first failed");
        // Both rounds hand over the same token, so the second needs a delegate that has not had it
        // accepted already; otherwise its two sends could not be expected.
        m_delegate = std::make_shared<TessalyAppDelegate>(TessalyAppDelegate::Parts {});
        // The count at the end of a round covers only that round's requests.
        ASSERT_TRUE(server().clearLog().ok());
        ASSERT_TRUE(
            server().writeReply(RegisterDeviceTokenAction::kCommand, R"({"dataVO": {"registered": true}})").ok());
        // The fault makes the server answer with an error although a good reply was written for
        // the command.
        if (!c.firstAnswered) {
            ASSERT_TRUE(server().addFault(
                { { "kind", "errorVO" }, { "command", RegisterDeviceTokenAction::kCommand }, { "code", 404 } }));
        }
        registerAndWait();
        // Cleared between the two handovers, so the second one in the failed case meets the good
        // reply: one failed send and one answered send make two. In the answered case there is no
        // fault to clear.
        ASSERT_TRUE(server().clearFaults().ok());
        registerAndWait();
        auto calls = server().requestsFor(RegisterDeviceTokenAction::kCommand);
        ASSERT_TRUE(calls) << calls.error();
        EXPECT_EQ(calls->size(), c.sends);
    }
}

} // namespace
} // namespace tessaly
