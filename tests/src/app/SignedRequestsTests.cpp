/*
 * Signs a real gateway request with one salt and has a local server process check it with another
 * or the same one. Each run starts its own server, points the bundle's environment at it, opens a
 * session with the client's salt and waits for the first metadata. The verdict is then read from
 * the server's record of requests.
 */
#include "app/ServerRequestParameters.h"

#include "foundation/UserDefaults.h"
#include "server/NetController/NetController.h"
#include "server/ServerServices.h"
#include "server/ServerSession.h"
#include "server/boot/StartupDone.h"
#include "server/fakes/RecordingPopupPresenter.h"
#include "src/server/ScopedEnvironment.h"
#include "support/ConsoleCapture.h"
#include "support/DevServerFixture.h"
#include "support/ManualClockFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessaly {
namespace {

// The local server checks "mb_sig_nonce" when it knows the salt: the query these parameters
// build passes its check, and fails it under another salt.
class SignedRequestsTest : public test::ManualClockFixture {
protected:
    SignedRequestsTest() = default;

    // Runs start-up phase 0 against a server checking `serverSalt`; answers its verdict.
    std::string signatureVerdict(const std::string& serverSalt, const std::string& clientSalt)
    {
        test::DevServerOptions options;
        options.demoContent = false;
        options.salt = serverSalt;
        test::DevServerProcess server(options);
        // The function returns a string, so it uses EXPECT: gtest's fatal ASSERT macros work only
        // in functions returning void. A failed start is therefore reported and the run goes on.
        Status started = server.start();
        EXPECT_TRUE(started.ok()) << started.error();
        EXPECT_TRUE(server
                        .writeReply("service_meta.get_meta_data",
                            R"({"payload": {"serviceMetaCollectionVo": {"gameVersion": 1, "catalogVersion": 2}}})")
                        .ok());
        // Built after the server has started, because the environment address comes from it.
        test::ScopedBundle bundle(Value::dictionary(
            { { "tsl_env", "local" }, { "local_plist_url", server.environmentUrl() }, { "CFBundleVersion", "1.0" } }));

        ServerServices services;
        services.popups = std::make_shared<RecordingPopupPresenter>();
        services.parameters
            = std::make_shared<ServerRequestParameters>(ServerRequestParameters::Options::fromApplicationSettings(
                Value::dictionary({ { "signatureSalt", clientSalt } })));
        // The session carries the signing parameters and is opened before the NetController, which
        // receives none of them itself.
        std::optional<ServerSession> signing;
        signing.emplace(ServerSession::Parts { .services = services });
        auto net = std::make_shared<NetController>();
        int loaded = 0;
        // Registered before onDesync, so the completion cannot be missed.
        net->reportFirstMetaData(StartupDone([&] { ++loaded; }));
        net->onDesync(false);
        // The wait is bounded by 15, so a server that never answers fails the test instead of
        // hanging it.
        EXPECT_TRUE(loop().runUntil([&] { return loaded == 1; }, 15));
        signing.reset();

        auto requests = server.requestsTo("/amf");
        if (requests.ok() && !requests->empty())
            return requests->front().value("signature", "");
        // Differs from both "ok" and "bad", so a request that never arrived shows as such in the
        // failed comparison.
        return "no gateway request";
    }

    test::ConsoleCapture m_console;
    test::TempHome m_home;
    test::ScopedDevice m_device;
};

TEST_F(SignedRequestsTest, LocalServerAcceptsTheSignatureOnlyUnderTheSameSalt)
{
    // The three runs belong together: equal salts pass, unequal ones fail, and "another-salt" on
    // both sides passes again, so the "bad" came from the mismatch and not from that salt.
    EXPECT_EQ(signatureVerdict(
                  ServerRequestParameters::kDefaultSignatureSalt, ServerRequestParameters::kDefaultSignatureSalt),
        "ok");
    EXPECT_EQ(signatureVerdict("another-salt", ServerRequestParameters::kDefaultSignatureSalt), "bad");
    EXPECT_EQ(signatureVerdict("another-salt", "another-salt"), "ok");
    // An identity with characters that would break the query is escaped on the way and
    // signed as the server reads it back.
    UserDefaults::standardUserDefaults()->setString("1&sn_type=x#y z%", "FacebookID");
    EXPECT_EQ(signatureVerdict(
                  ServerRequestParameters::kDefaultSignatureSalt, ServerRequestParameters::kDefaultSignatureSalt),
        "ok");
}

} // namespace
} // namespace tessaly
