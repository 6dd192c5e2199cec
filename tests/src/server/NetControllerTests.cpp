/*
 * Drives the gateway against a local development server and checks what callers, popups, the error
 * tracker and the server's request log see of it. A typical test starts the gateway up, plants a
 * fault or a canned reply, makes a call with runEcho and runs the loop through waitFor until an
 * outcome shows. Faults must be planted before the call they are meant for. Results are read from
 * the delegate log and the request log, often after settle(), so that one resend or popup too many
 * would still be counted. Time limits run on a clock the tests move with advance().
 */
#include "src/server/NetworkFixture.h"

#include "foundation/PropertyList.h"
#include "server/Logger/TraceLog.h"
#include "support/EditionCharacters.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

namespace tessaly {
namespace {

using test::DelegateLog;
using test::DevServerHarness;
using test::RecordingDelegate;
using test::RecordingDescriptor;
using Kind = RecordingPopupPresenter::Kind;
using Json = nlohmann::json;

// Shared by the popup test and the table of edition texts below, so a change to the wording of the
// simplified edition has to be made here once.
const std::string kServerTrouble
    = "很抱歉！时光机貌似出了些问题！请稍后再试，应该很快就会解决！请点击退出按钮关闭游戏。";

// The log is an object of its own so that it can still be read after the delegate writing to it is
// gone. The fixture keeps a reference to m_delegate, so a test that checks whether a delegate is
// let go makes its own delegate and log and hands its only reference to the call.
class NetControllerTest : public test::NetworkFixture {
protected:
    // Must stay above m_delegate, which is built from it: members are initialised in the order of
    // their declaration.
    std::shared_ptr<DelegateLog> m_log = std::make_shared<DelegateLog>();
    std::shared_ptr<RecordingDelegate> m_delegate = std::make_shared<RecordingDelegate>(m_log);
};

// Follows two early calls by the held count: 1 before the login starts, 2 while the meta data is
// awaited, 0 once both are answered. Neither may reach the server before the meta data call, and
// the load callback must fire once.
TEST_F(NetControllerTest, StartUpHoldsEarlyCallsAndSendsThemInOrderAfterTheMetaData)
{
    // One call before start-up phase 0, one while the meta data is on its way.
    runEcho(1, m_delegate, "test.first");
    EXPECT_EQ(m_net->heldCallCount(), 1u);
    EXPECT_TRUE(m_server.requests().empty());
    startLogin();
    runEcho(2, m_delegate, "test.second");
    EXPECT_EQ(m_net->heldCallCount(), 2u);
    EXPECT_EQ(m_initialLoaded, 0);

    ASSERT_TRUE(waitFor([&] { return m_log->completed.size() == 2; }));
    EXPECT_EQ(m_initialLoaded, 1);
    EXPECT_EQ(m_net->heldCallCount(), 0u);

    auto all = m_server.requests();
    // Five is the environment list, the gateway lookup and three gateway calls: the meta data,
    // test.first and test.second.
    ASSERT_GE(all.size(), 5u);
    EXPECT_EQ(all[0]["path"], "/environment.plist");
    EXPECT_EQ(all[1]["path"], "/gateway");
    // The server answers the lookup only with an identifier, and its log masks it.
    EXPECT_EQ(all[1]["query"]["mb_sig_user"], "***");

    auto calls = m_server.gatewayRequests();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0]["command"], NetController::kMetaDataCommand);
    EXPECT_EQ(calls[0]["query"].value("initialAMFRequest", ""), "1");
    EXPECT_EQ(calls[0]["query"].value("sn_type", ""), "iphone"); // the signed query of the parameters source
    // Looked up by command because the two released calls may reach the server in either order.
    // Their order of sending is proved by the response numbers below, not by their place in the
    // log.
    std::map<std::string, Json> byCommand;
    for (const auto& call : calls)
        byCommand[call["command"].get<std::string>()] = call;
    for (const char* command : { "test.first", "test.second" }) {
        SCOPED_TRACE(command);
        const Json& call = byCommand[command];
        EXPECT_FALSE(call["query"].contains("initialAMFRequest"));
        // Held calls keep the headers of the moment they were made.
        EXPECT_EQ(call["amfHeaders"], Json::parse(R"({"gameVersion": "-1", "catalogVersion": "-1",
                "clientSSTS": "-1", "appVersion": "1.2.5", "deviceType": "iPad2,1", "osVersion": "5.1"})"));
    }
    EXPECT_LT(responseNumber(calls[0]), responseNumber(byCommand["test.first"]));
    EXPECT_LT(responseNumber(byCommand["test.first"]), responseNumber(byCommand["test.second"]));
    std::set<int> ids;
    // A set, since the two replies may come back in either order; what counts is that both callers
    // heard.
    for (const auto& entry : m_log->completed)
        ids.insert(entry.first);
    EXPECT_EQ(ids, (std::set<int> { 1, 2 }));

    EXPECT_EQ(m_gameModel->gameStartTime, DevServerHarness::kServerTime);
    // Exact equality works because the clock stands still until a test calls advance().
    EXPECT_EQ(m_gameModel->gameStartTimeClient, loop().now());
    EXPECT_EQ(m_gameModel->currentServerTime, DevServerHarness::kServerTime);
    EXPECT_EQ(m_quests->updates.size(), 2u);
    EXPECT_EQ(m_net->gameVersion(), 12);
    EXPECT_EQ(m_net->catalogVersion(), 34);

    // From now on calls go out at once, with the meta data's versions.
    runEcho(3, m_delegate, "test.third");
    EXPECT_EQ(m_net->heldCallCount(), 0u);
    ASSERT_TRUE(waitFor([&] { return m_log->completed.size() == 3; }));
    auto third = m_server.gatewayRequestsFor("test.third");
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0]["amfHeaders"]["gameVersion"], "12");
    EXPECT_EQ(third[0]["amfHeaders"]["catalogVersion"], "34");
    EXPECT_EQ(m_initialLoaded, 1);
}

// Follows one read through its whole failure: the first try, two resends, one popup and one
// tracker event. The call is then held, so its caller has heard neither a completion nor a
// failure.
TEST_F(NetControllerTest, ThirdFailureShowsOnePopupHoldsTheCallAndLaterCalls)
{
    // The simplified edition's words (the edition decides; see ConnectionErrorTextFollowsReachabilityAndEdition).
    const std::string folder = ProgramRegion::languageFolder();
    ProgramRegion::setLanguageFolder("zh_cn/");
    startUp();
    // No count is given, so the fault stays in force for all three tries. A count of 2, as in the
    // resend test, would let the third succeed.
    m_server.addFault(DevServerHarness::fault("status", "test.getFail"));
    runEcho(5, m_delegate, "test.getFail");
    ASSERT_TRUE(waitFor([&] { return !m_popups->popups().empty(); }));
    EXPECT_TRUE(settle());
    EXPECT_EQ(m_server.gatewayRequestsFor("test.getFail").size(), 3u);
    ASSERT_EQ(m_popups->popups().size(), 1u);
    EXPECT_EQ(m_popups->popups()[0].kind, Kind::ServiceCallError);
    EXPECT_EQ(m_popups->popups()[0].message, kServerTrouble);
    ASSERT_EQ(m_tracker->events.size(), 1u);
    EXPECT_EQ(m_tracker->events[0].error, "GENERAL_NET_FAILURE");
    EXPECT_EQ(m_tracker->events[0].context, "NetController.onServiceCallError");
    EXPECT_EQ(m_tracker->events[0].message, "Services are down.");
    // This flag is what makes the next call wait. The download below sets it again but does not
    // empty the queue, so calls 5 and 6 stay held while call 7 goes out.
    EXPECT_FALSE(m_net->canSend());
    EXPECT_EQ(m_net->heldCallCount(), 1u);
    EXPECT_TRUE(m_log->completed.empty());
    EXPECT_TRUE(m_log->failed.empty());

    // A call made now is held as well.
    runEcho(6, m_delegate, "test.after");
    EXPECT_EQ(m_net->heldCallCount(), 2u);

    // A content download lets calls made after it go out; the held ones stay held.
    auto descriptor = std::make_shared<RecordingDescriptor>();
    m_net->makeRequest(m_server.url("/cdn/hello.txt"), descriptor);
    EXPECT_TRUE(m_net->canSend());
    runEcho(7, m_delegate, "test.later");
    // Waits for both, as the download and the call may finish in either order.
    ASSERT_TRUE(waitFor([&] { return m_log->completed.size() == 1 && descriptor->done(); }));
    EXPECT_EQ(m_log->completed[0].first, 7);
    EXPECT_EQ(m_net->heldCallCount(), 2u);
    EXPECT_TRUE(m_server.gatewayRequestsFor("test.after").empty());
    EXPECT_EQ(m_server.gatewayRequestsFor("test.getFail").size(), 3u);
    EXPECT_EQ(m_popups->count(Kind::ServiceCallError), 1u);

    // Dismissing the popup ends the process with the connection error's status.
    m_popups->dismiss(0);
    // The fixture records the status in place of ending the process, which lets the test go on and
    // restore the language folder.
    EXPECT_EQ(m_exitStatuses, (std::vector<int> { 3 }));
    ProgramRegion::setLanguageFolder(folder);
}

// The edition's script decides, not the device's country: a simplified edition on a device set
// to Taiwan or the United States still reads simplified characters, and the other way round.
TEST_F(NetControllerTest, ConnectionErrorTextFollowsReachabilityAndEdition)
{
    // The country is in the table to show that it has no effect: the first two rows differ in it
    // alone, as do the next two, and each pair expects one text.
    struct Row {
        bool reachable;
        const char* edition;
        const char* country;
        std::string text;
    };
    const std::string trouble = "很抱歉！時光機貌似出了些問題！請稍後再試，應該很快就會解決！請點擊退出按鈕關閉遊戲。";
    const std::vector<Row> rows = {
        { true, "zh_cn/", "CN", kServerTrouble },
        { true, "zh_cn/", "TW", kServerTrouble },
        { true, "zh_tw/", "TW", trouble },
        { true, "zh_tw/", "CN", trouble },
        { false, "zh_cn/", "US",
            "哦！游戏不能在无网络条件下进行哦！请在检查设备的网络设置后重试！点击退出按钮关闭游戏。" },
        { false, "zh_tw/", "US",
            "哦！遊戲不能在無網絡條件下進行哦！請在檢查設備的網絡設置後重試！點擊退出按鈕關閉遊戲。" },
    };
    const std::string folder = ProgramRegion::languageFolder();
    const std::string country = ProgramRegion::countryCode();
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.edition) + row.country + (row.reachable ? " reachable" : " unreachable"));
        m_popups->clear();
        m_reachability->setKind(row.reachable ? NetworkKind::Wifi : NetworkKind::None);
        ProgramRegion::setLanguageFolder(row.edition);
        ProgramRegion::setCountryCode(row.country);
        // The handler is called directly, with null in place of a failed call, so the text can be
        // checked without any gateway traffic.
        m_net->onServiceCallError(nullptr);
        ASSERT_EQ(m_popups->popups().size(), 1u);
        EXPECT_EQ(m_popups->popups()[0].message, row.text);
        // Cuts the slash off the folder name, so "zh_cn/" is passed as "zh_cn". An empty result
        // means the expected text itself has no character foreign to its edition.
        EXPECT_EQ(test::EditionCharacters::foreignIn(std::string(row.edition).substr(0, 5), row.text), "");
    }
    ProgramRegion::setLanguageFolder(folder);
    ProgramRegion::setCountryCode(country);
    // One query for each of the six rows at the least: reachability is asked anew at every error
    // and not remembered from the last one.
    EXPECT_GE(m_reachability->hostQueries(), 6);
}

TEST_F(NetControllerTest, UnusableRepliesAreResentThenReported)
{
    // For a plain read, every reply the call cannot use counts as a failure of the transport: two
    // resends, then the popup; never a silent drop, never a success.
    for (const auto& [name, kind] : unusableReplyFaults()) {
        SCOPED_TRACE(name);
        // A fresh start for each kind of fault keeps the three tries, the single popup and the one
        // held call from adding up over the loop.
        restartClean();
        m_server.addFault(DevServerHarness::fault(kind, "test.getFail"));
        auto log = std::make_shared<DelegateLog>();
        runEcho(5, std::make_shared<RecordingDelegate>(log), "test.getFail"); // nobody else keeps the delegate
        ASSERT_TRUE(waitFor([&] { return !m_popups->popups().empty(); }));
        EXPECT_TRUE(settle());
        EXPECT_EQ(m_server.gatewayRequestsFor("test.getFail").size(), 3u);
        EXPECT_EQ(m_popups->count(Kind::ServiceCallError), 1u);
        EXPECT_TRUE(log->completed.empty());
        EXPECT_TRUE(log->failed.empty());
        EXPECT_EQ(log->destroyed, 0); // held with the call
        EXPECT_EQ(m_net->heldCallCount(), 1u);
    }
}

// The two limits differ in their resends: a reply over the size limit is tried three times in all,
// one that runs out of time twice.
TEST_F(NetControllerTest, TimeoutAndSizeLimitAreTransportFailures)
{
    startUp();
    // Size: a limit below the reply's size.
    ServerSettings small;
    // Lowered after start-up, so the meta data reply is not measured against it. The echo's reply
    // is longer than 64 bytes and fails on every try.
    small.remotingMaxReplyBytes = 64;
    m_net->setSettings(small);
    runEcho(1, m_delegate, "test.getEcho");
    ASSERT_TRUE(waitFor([&] { return !m_popups->popups().empty(); }));
    EXPECT_EQ(m_server.gatewayRequestsFor("test.getEcho").size(), 3u);
    EXPECT_TRUE(m_log->completed.empty());

    // Time: a reply that never comes fails after 60 s on the clock; a server that let one try
    // time out gets one resend, not two.
    resetGateway();
    m_popups->clear();
    startUp();
    // Checked first because the steps of 59 and 1 seconds below are cut to this value.
    EXPECT_EQ(m_net->settings().remotingTimeoutSeconds, 60);
    Json rule = DevServerHarness::fault("none", "test.getSlow");
    // The fault kind "none" leaves the reply itself alone; the hold keeps it back until
    // releaseAll().
    rule["hold"] = true;
    m_server.addFault(rule);
    runEcho(2, m_delegate, "test.getSlow");
    // Each round waits for its try to reach the server before the clock moves, or the time would
    // pass before the try began. At 59 s there is no popup and no further request; the next second
    // ends the try. After round one that brings the resend, after round two the popup.
    for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(waitFor([&] { return m_server.gatewayRequestsFor("test.getSlow").size() == attempt; }));
        advance(59);
        EXPECT_TRUE(m_popups->popups().empty());
        EXPECT_EQ(m_server.gatewayRequestsFor("test.getSlow").size(), attempt);
        advance(1);
    }
    ASSERT_TRUE(waitFor([&] { return !m_popups->popups().empty(); }));
    EXPECT_EQ(m_popups->count(Kind::ServiceCallError), 1u);
    EXPECT_TRUE(m_log->completed.empty());
    m_server.releaseAll();
}

// A resend is a new request: same address and parser type, but a response number of its own and
// fewer headers.
TEST_F(NetControllerTest, ResendCarriesThreeHeadersTheNextResponseNumberAndItsParserType)
{
    startUp();
    // Two failures, then an answer: the third try succeeds.
    m_server.addFault(DevServerHarness::fault("status", "test.getRetry", 2));
    runEcho(8, m_delegate, "test.getRetry");
    ASSERT_TRUE(waitFor([&] { return m_log->completed.size() == 1; }));
    auto tries = m_server.gatewayRequestsFor("test.getRetry");
    ASSERT_EQ(tries.size(), 3u);
    // The step is exactly one because no other call is made between the tries.
    EXPECT_EQ(responseNumber(tries[1]), responseNumber(tries[0]) + 1);
    EXPECT_EQ(responseNumber(tries[2]), responseNumber(tries[1]) + 1);
    // The first try has six headers. The resends keep the two versions and clientSSTS and leave
    // out appVersion, deviceType and osVersion.
    EXPECT_EQ(tries[0]["amfHeaders"].size(), 6u);
    for (std::size_t i : { 1u, 2u }) {
        EXPECT_EQ(tries[i]["amfHeaders"],
            Json::parse(R"({"gameVersion": "12", "catalogVersion": "34", "clientSSTS": "-1"})"));
        EXPECT_EQ(tries[i]["query"], tries[0]["query"]); // the same address
    }
    EXPECT_TRUE(m_popups->popups().empty());

    // A resend is a running call like any other: it keeps the parser type, and a cancel
    // reaches it (its caller then hears nothing and its delegate is let go).
    m_server.addFault(DevServerHarness::fault("status", "test.getRetry", 1));
    // Works together with the fault above, which is used up by the first try. This one then holds
    // the resend, so the call found running below is the resend, with one retry counted.
    Json held = DevServerHarness::fault("none", "test.getRetry", 1);
    held["hold"] = true;
    m_server.addFault(held);
    auto log = std::make_shared<DelegateLog>();
    runEcho(9, std::make_shared<RecordingDelegate>(log), "test.getRetry", Value::array(), kParserTypeGeneric);
    // Once the server holds the request, the resend is certain to be on the wire and in the
    // gateway's list of running calls.
    ASSERT_TRUE(waitFor([&] { return m_server.heldCount() == 1; }));
    ASSERT_EQ(m_net->runningCallCount(), 1u);
    const auto& resend = m_net->runningCalls()[0];
    EXPECT_EQ(resend->numRetries(), 1);
    EXPECT_EQ(resend->parserType(), kParserTypeGeneric);
    EXPECT_EQ(resend->amfHeaders().size(), 3u);
    m_net->cancelAllRequests();
    EXPECT_EQ(m_net->runningCallCount(), 0u);
    EXPECT_EQ(log->destroyed, 1);
    m_server.releaseAll();
    // The condition is never true, so the loop runs for the full 0.2 s. That gives the released
    // reply time to arrive and be delivered, if the cancel had failed to stop it.
    loop().runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(log->completed.empty());
    EXPECT_TRUE(log->failed.empty());
}

// Covers the three ends of a download: bytes, a failure without bytes, and a cancel. The
// descriptor's cancelled flag tells the last two apart.
TEST_F(NetControllerTest, ContentDownloads)
{
    // Downloads never wait for the meta data.
    auto ok = std::make_shared<RecordingDescriptor>();
    auto missing = std::make_shared<RecordingDescriptor>();
    m_net->makeRequest(m_server.url("/cdn/hello.txt"), ok);
    m_net->makeRequest(m_server.url("/cdn/missing.txt"), missing);
    EXPECT_EQ(m_net->runningDownloadCount(), 2u);
    ASSERT_TRUE(waitFor([&] { return ok->done() && missing->done(); }));
    ASSERT_TRUE(ok->bytes);
    EXPECT_EQ(std::string(ok->bytes->begin(), ok->bytes->end()), "hello, content");
    EXPECT_FALSE(missing->bytes);
    EXPECT_EQ(missing->cancelled, false); // 404: a failure, not a cancel
    EXPECT_EQ(m_net->runningDownloadCount(), 0u);

    // Start-up phase 0 cancels a download that is running.
    m_server.addFault(Json { { "path", "/cdn/hello.txt" }, { "hold", true }, { "times", 1 } });
    auto cancelled = std::make_shared<RecordingDescriptor>();
    m_net->makeRequest(m_server.url("/cdn/hello.txt"), cancelled);
    ASSERT_TRUE(waitFor([&] { return m_server.heldCount() == 1; }));
    m_net->onDesync(true);
    // Checked with no run of the loop in between: the descriptor must have been told by the time
    // onDesync returns.
    EXPECT_EQ(cancelled->cancelled, true);
    EXPECT_EQ(m_net->runningDownloadCount(), 0u);
    EXPECT_FALSE(m_net->canSend());
    m_server.releaseAll();
}

// Checks the getters against what the local environment list and meta data provide, then changes
// the language folder, the bundle and the meta data in turn to see which getter follows which.
TEST_F(NetControllerTest, AddressGetters)
{
    EXPECT_EQ(m_net->getInAppPurchaseVersion(), "NoValue"); // before the meta data
    startUp();
    std::string cdn = m_server.url("/cdn");
    EXPECT_EQ(m_net->getGatewayURL(), m_server.url("/amf"));
    EXPECT_EQ(m_net->getCDNBaseURL(), cdn);
    EXPECT_EQ(m_net->getCDNCatalogURL(), cdn + "/catalog/");
    EXPECT_EQ(m_net->getCDNCatalogAssetsVersion(), 56);
    EXPECT_EQ(m_net->getCDNCatalogAssetsXMLURL(), "/game_static_catalogAssets.xml?v=56");
    EXPECT_EQ(m_net->getBIURL(), m_server.url("/bi/track?"));
    EXPECT_EQ(m_net->getBILangCode(), "zh_CN");
    EXPECT_EQ(m_net->getBIAppTag(), "tessaly_cn");
    EXPECT_EQ(m_net->getBILogThreshold(), 2);
    EXPECT_FALSE(m_net->readLocal());

    // The folder is read at each call, so the answer changes without a new start-up: the
    // simplified edition has a product list of its own, with "_cn" in its name.
    ProgramRegion::setLanguageFolder("zh_cn/");
    EXPECT_EQ(m_net->getCDNInAppPurchaseURL(), "xml/inapppurchase_products_osterlin_cn.xml");
    ProgramRegion::setLanguageFolder("zh_tw/");
    EXPECT_EQ(m_net->getCDNInAppPurchaseURL(), "xml/inapppurchase_products_osterlin.xml");

    EXPECT_EQ(m_net->getInAppPurchaseVersion(), "7");
    // The purchase version depends on the running bundle as well as on the meta data. The swap
    // alone turns 7 into 8, with nothing fetched again.
    useLocalBundle("SET_BUNDLE_ID", "1.2.5");
    EXPECT_EQ(m_net->getInAppPurchaseVersion(), "8");

    // Meta data without the purchase-list versions.
    m_server.writeReply("service_meta.get_meta_data",
        { { "payload", { { "serviceMetaCollectionVo", { { "gameVersion", 1 }, { "catalogAssetsVersion", 3 } } } } } });
    // The new meta data takes effect through a fresh start-up, since the gateway goes on answering
    // from the reply it already has.
    resetGateway();
    startUp();
    EXPECT_EQ(m_net->getInAppPurchaseVersion(), "NoValue");
    useLocalBundle("com.tessaly.game", "1.2.5");
    EXPECT_EQ(m_net->getInAppPurchaseVersion(), "NoValue");
    EXPECT_EQ(m_net->getCDNCatalogAssetsXMLURL(), "/game_static_catalogAssets.xml?v=3");
}

// Parts are compared as numbers, major first. For 1.9 against 1.10 the majors are equal and 9 is
// below 10, so an update is needed, though as text "1.10" sorts before "1.9". A third part does
// not count: 1.2.5 against 1.2.9 needs none, and neither does an empty server version.
TEST_F(NetControllerTest, VersionTestComparesMajorThenMinorAsIntegers)
{
    struct Row {
        const char* application;
        const char* server;
        bool update;
    };
    const std::vector<Row> rows = {
        { "1.2.5", "1.3", true }, { "1.2.5", "2.0", true }, { "1.9", "1.10", true }, { "1.2.5", "1.2", false },
        { "1.2.5", "1.2.9", false }, { "2.0", "1.10", false }, { "1.2.5", "0.9", false }, { "1.2.5", "", false },
        { "1", "1.1", true }, // a missing part reads 0
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.application) + " against " + row.server);
        // A required update sticks to the gateway, so without the reset every row after the first
        // would report one.
        resetGateway();
        m_popups->clear();
        useLocalBundle("com.tessaly.game", row.application);
        EXPECT_EQ(m_net->CheckForupdate(std::string(row.server)), row.update);
        EXPECT_EQ(m_popups->count(Kind::ForcedUpdate), row.update ? 1u : 0u);
        // Once an update is required every reply is dropped, whatever its header.
        EXPECT_EQ(m_net->CheckForupdate(std::nullopt), row.update);
        // 0.1 is older than every application version in the table and would ask for no update by
        // itself. A true result here comes from the earlier check, and the popup count below stays
        // at one.
        EXPECT_EQ(m_net->CheckForupdate(std::string("0.1")), row.update);
        EXPECT_EQ(m_popups->count(Kind::ForcedUpdate), row.update ? 1u : 0u);
    }
}

// The start-up application is 1.2.5, so a header of 1.2 changes nothing and 1.3 demands an update.
// From then on replies are dropped even when they carry no version header.
TEST_F(NetControllerTest, NewerClientVersionDropsThatReplyAndEveryLaterOne)
{
    startUp();
    m_server.setClientVersions("1.2"); // the same minor: nothing happens
    runEcho(1, m_delegate, "test.first");
    ASSERT_TRUE(waitFor([&] { return m_log->completed.size() == 1; }));
    EXPECT_TRUE(m_popups->popups().empty());

    m_server.setClientVersions("1.3");
    auto log = std::make_shared<DelegateLog>();
    runEcho(2, std::make_shared<RecordingDelegate>(log), "test.second");
    ASSERT_TRUE(waitFor([&] { return m_popups->count(Kind::ForcedUpdate) == 1; }));
    EXPECT_TRUE(settle());
    EXPECT_TRUE(log->completed.empty());
    EXPECT_EQ(log->destroyed, 1); // the dropped reply let go of the caller

    m_server.setClientVersions(std::nullopt);
    runEcho(3, m_delegate, "test.third");
    // Waits on the server's log, because a dropped reply gives its caller nothing to wait for.
    ASSERT_TRUE(waitFor([&] { return m_server.gatewayRequestsFor("test.third").size() == 1; }));
    EXPECT_TRUE(settle());
    EXPECT_EQ(m_log->completed.size(), 1u);
    EXPECT_EQ(m_server.gatewayRequestsFor("test.third").size(), 1u); // dropped, not resent
    EXPECT_EQ(m_popups->count(Kind::ForcedUpdate), 1u);
    EXPECT_EQ(m_popups->count(Kind::ServiceCallError), 0u);
}

// The meta data call gets the usual three tries and the popup, but unlike a plain read it does not
// join the held calls afterwards, and the load callback does not fire.
TEST_F(NetControllerTest, MetaDataFailingThreeTimesIsNotHeld)
{
    m_server.addFault(DevServerHarness::fault("onStatus", NetController::kMetaDataCommand));
    startLogin();
    ASSERT_TRUE(waitFor([&] { return !m_popups->popups().empty(); }));
    EXPECT_TRUE(settle());
    EXPECT_EQ(m_server.gatewayRequestsFor(NetController::kMetaDataCommand).size(), 3u);
    EXPECT_EQ(m_net->heldCallCount(), 0u);
    EXPECT_EQ(m_initialLoaded, 0);
    EXPECT_EQ(m_popups->count(Kind::ServiceCallError), 1u);
}

// The reply to an error report reaches neither callback of its caller, so the test waits for the
// request at the server and then checks that the log stayed empty.
TEST_F(NetControllerTest, ClientErrorReportRepliesAreIgnored)
{
    startUp();
    runEcho(4, m_delegate, NetController::kLogClientErrorCommand);
    ASSERT_TRUE(
        waitFor([&] { return m_server.gatewayRequestsFor(NetController::kLogClientErrorCommand).size() == 1; }));
    EXPECT_TRUE(settle());
    EXPECT_TRUE(m_log->completed.empty());
    EXPECT_TRUE(m_log->failed.empty());
}

// Two records take two paths: code 906 shows its own popup and the caller hears nothing, while
// code 12 with the action "notify" shows a generic popup and also fails the call to its caller.
TEST_F(NetControllerTest, ServerErrorRecordsReachTheErrorPolicy)
{
    startUp();
    // Limited to one use, so that the second call meets the changed rule and not this one again.
    Json rule = DevServerHarness::fault("errorVO", "test.echo", 1);
    rule["code"] = 906;
    rule["message"] = "another device";
    m_server.addFault(rule);
    runEcho(1, m_delegate, "test.echo");
    ASSERT_TRUE(waitFor([&] { return !m_popups->popups().empty(); }));
    EXPECT_EQ(m_popups->popups()[0].kind, Kind::ServiceCallFailure);
    EXPECT_EQ(m_popups->popups()[0].title, "Multiple Game Sessions Detected");
    EXPECT_EQ(m_popups->popups()[0].message, "another device");
    EXPECT_TRUE(m_log->failed.empty());

    rule["code"] = 12;
    rule["action"] = "notify";
    // With no message from the server, the caller's record must arrive with the text
    // "DataManager.a3" filled in.
    rule["message"] = nullptr;
    m_server.addFault(rule);
    runEcho(2, m_delegate, "test.echo");
    ASSERT_TRUE(waitFor([&] { return m_log->failed.size() == 1; }));
    EXPECT_EQ(m_log->failed[0].first, 2);
    EXPECT_EQ(m_log->failed[0].second["errorVO"]["errMsg"].asString(), "DataManager.a3");
    ASSERT_EQ(m_popups->popups().size(), 2u);
    EXPECT_EQ(m_popups->popups()[1].className, "GenericPopUp");
}

TEST_F(NetControllerTest, ConfigurationFailuresShowThePopupAtOnce)
{
    // An environment list that is not there.
    useBundle(Value::dictionary({ { "tsl_env", "local" }, { "local_plist_url", m_server.url("/cdn/none.plist") } }));
    startLogin();
    // Checked without waitFor: the popup must be up by the time startLogin returns.
    EXPECT_EQ(m_popups->count(Kind::ServiceCallError), 1u);
    EXPECT_TRUE(m_server.gatewayRequests().empty());

    // A gateway lookup that answers something other than an address.
    test::LoopbackServer loopback;
    // Built here because the list has to name the loopback server's own address, known only once
    // that server runs.
    auto plist = PropertyList::toXml(Value::dictionary({ { "gatewayURL", loopback.url("/gw") } }));
    ASSERT_TRUE(plist.ok());
    loopback.setReply("/env.plist", test::LoopbackServer::Reply::text(*plist));
    loopback.setReply("/gw", test::LoopbackServer::Reply::text("<html>maintenance</html>"));
    useBundle(Value::dictionary({ { "tsl_env", "local" }, { "local_plist_url", loopback.url("/env.plist") } }));
    m_popups->clear();
    startLogin();
    EXPECT_EQ(m_popups->count(Kind::ServiceCallError), 1u);
    // An answer that is not an address must stop the start-up before the meta data call is sent.
    EXPECT_EQ(m_net->runningCallCount(), 0u);

    // An address with white space around it is trimmed and used.
    loopback.setReply("/gw", test::LoopbackServer::Reply::text(" \t" + m_server.url("/amf") + " \r\n"));
    m_popups->clear();
    startUp();
    EXPECT_TRUE(m_popups->popups().empty());
    EXPECT_EQ(m_net->getGatewayURL(), m_server.url("/amf"));
    // One request in all shows that the two failed starts before this one sent no meta data call.
    EXPECT_EQ(m_server.gatewayRequestsFor(NetController::kMetaDataCommand).size(), 1u);
}

// Plants known values in the address, the arguments and the reply, runs one call that succeeds and
// one that fails for good, and then searches every collected log line for them.
TEST_F(NetControllerTest, TraceAndConsoleNeverCarryIdentifiersArgumentsOrReplies)
{
    TraceLogInit(kTraceVerb, false, nullptr, 1, 1); // ring only; a no-op when started already
    const std::string id = DeviceInfo::current()->uniqueIdentifier();
    const std::string nonce = "0123abcd0123abcd0123abcd0123abcd";
    ServerServices services = ServerServices::current();
    // Puts the device identifier and the nonce into the query string the calls are made with, so a
    // line that printed an address in full would be caught.
    services.parameters = std::make_shared<FixedParametersSource>(
        "device_id=" + id + "&mb_sig_nonce=" + nonce + "&mb_sig_user=" + id + "&tz=0");
    m_serverSession->objects().services = services;
    m_server.writeReply("test.secret", { { "dataVO", { { "token", "secret-reply-value" } } } });

    std::uint64_t linesBefore = TraceLogger::shared().linesWritten();
    startUp();
    runEcho(1, m_delegate, "test.secret", Value::array({ "secret-argument-value" }));
    ASSERT_TRUE(waitFor([&] { return m_log->completed.size() == 1; }));
    m_server.addFault(DevServerHarness::fault("status", "test.getFail"));
    runEcho(2, m_delegate, "test.getFail", Value::array({ "secret-argument-value" }));
    ASSERT_TRUE(waitFor([&] { return !m_popups->popups().empty(); }));
    // Guards against an empty pass: the search below proves nothing unless the calls did write
    // trace lines.
    EXPECT_GT(TraceLogger::shared().linesWritten(), linesBefore);

    std::vector<std::string> lines = TraceLogger::shared().ringLines();
    for (const auto& line : m_console.lines())
        lines.push_back(line.text);
    // Set when the successful call's command is found, which shows that the lines searched really
    // cover the calls made here.
    bool sawCommand = false;
    for (const auto& line : lines) {
        EXPECT_EQ(line.find(id), std::string::npos) << line;
        EXPECT_EQ(line.find(nonce), std::string::npos) << line;
        EXPECT_EQ(line.find("secret-argument-value"), std::string::npos) << line;
        EXPECT_EQ(line.find("secret-reply-value"), std::string::npos) << line;
        sawCommand = sawCommand || line.find("command=test.secret") != std::string::npos;
    }
    EXPECT_TRUE(sawCommand);
}

// Calls made together in a reply order go out at once, and their callers hear them in the order
// the calls were made: a quick reply waits for a slow one made before it. Outside an order the
// quick one is heard first; a cancelled call lets the ones after it through.
TEST_F(NetControllerTest, CallsMadeInAReplyOrderAreHeardInTheOrderTheyWereMade)
{
    // The three cases are an order kept, no order, and an order whose slow first call is
    // cancelled.
    struct Case {
        bool ordered;
        bool cancelSlow;
        std::vector<int> heard; // action ids, in the order their callers heard them
    };
    for (const Case& c :
        { Case { true, false, { 1, 2, 3 } }, Case { false, false, { 2, 3, 1 } }, Case { true, true, { 2, 3 } } }) {
        SCOPED_TRACE(testing::Message() << "ordered " << c.ordered << ", cancelled " << c.cancelSlow);
        restartClean();
        Json held = DevServerHarness::fault("none", "test.getSlow", 1);
        held["hold"] = true;
        m_server.addFault(held);
        auto log = std::make_shared<DelegateLog>();
        auto delegate = std::make_shared<RecordingDelegate>(log);
        {
            // Optional, so that one block serves both kinds of case. The order object ends with
            // the block, before the loop has run to take in a reply, yet the calls made under it
            // must keep their order.
            std::optional<NetController::ReplyOrder> order;
            if (c.ordered)
                order.emplace(*m_net);
            runEcho(1, delegate, "test.getSlow");
            runEcho(2, delegate, "test.getEcho");
            runEcho(3, delegate, "test.later");
        }
        // All three are on the wire at once; the two quick replies arrive while the slow one is held.
        ASSERT_TRUE(waitFor([&] { return m_server.heldCount() == 1 && m_net->runningCallCount() == 1; }));
        // In an order, replies 2 and 3 have arrived but wait behind call 1, so nothing has been
        // heard. Without one, both have been delivered already.
        EXPECT_EQ(m_net->waitingReplyCount(), c.ordered ? 2u : 0u);
        EXPECT_EQ(log->completed.size(), c.ordered ? 0u : 2u);
        // Ends call 1, the one still running. The replies to 2 and 3 are already in, so they are
        // not lost but handed on: 2, then 3.
        if (c.cancelSlow)
            m_net->cancelAllRequests();
        m_server.releaseAll();
        ASSERT_TRUE(waitFor([&] { return log->completed.size() == c.heard.size() && m_net->runningCallCount() == 0; }));
        std::vector<int> heard;
        for (const auto& [id, reply] : log->completed)
            heard.push_back(id);
        // Sorts all but the last entry, so 3, 2, 1 becomes 2, 3, 1. The slow call stays where it
        // was heard, and the comparison still fails if it did not come last.
        if (!c.ordered) // the two quick ones come in whichever order the server answered them
            std::sort(heard.begin(), heard.end() - 1);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(m_net->waitingReplyCount(), 0u);
    }
}

// The running call must keep its action and delegate alive by itself, and give up both after the
// one reply.
TEST_F(NetControllerTest, CallerThatLetGoStillHearsOnceThenIsFreed)
{
    startUp();
    auto log = std::make_shared<DelegateLog>();
    runEcho(1, std::make_shared<RecordingDelegate>(log), "test.echo"); // the caller keeps no reference
    // A weak reference watches the action without keeping it alive, which a shared one would do.
    std::weak_ptr<Action> action = test::EchoCallAction::live().back();
    EXPECT_FALSE(action.expired());
    EXPECT_EQ(log->destroyed, 0);
    // Waits for the delegate's end and not for the completion, since it is let go after it has
    // heard the reply.
    ASSERT_TRUE(waitFor([&] { return log->destroyed == 1; }));
    EXPECT_EQ(log->completed.size(), 1u);
    EXPECT_TRUE(action.expired());
    EXPECT_EQ(m_actions->runningCount(), 0u);
}

} // namespace
} // namespace tessaly
