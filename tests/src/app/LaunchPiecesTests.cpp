/*
 * Tests separate pieces of app startup: emptying the documents folder, the launch ping that is
 * sent once, the tracing of defaults and notifications without their values, and the masking of a
 * device token. Files are kept to a temporary home, apart from one sibling folder that the wipe
 * must not touch, and pings go to a loopback server that records the requests. The trace logger
 * and the user defaults are shared by the process. Tracing is checked by reading the logger's
 * ring, so the logger must be started and the interceptor set up before the notifications are
 * posted.
 */
#include "app/TessalyAppDelegate.h"
#include "app/startup/DocumentsWipe.h"
#include "app/startup/LaunchPing.h"
#include "app/startup/NotificationInterceptor.h"
#include "app/startup/RegisterDeviceTokenAction.h"
#include "foundation/FileUtils.h"
#include "foundation/Md5.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "server/Logger/TraceLog.h"
#include "support/LoopbackServer.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaly {
namespace {

namespace fs = std::filesystem;

// Looks for the part anywhere within a line, among the lines the ring holds at the time of the
// call.
bool ringContains(std::string_view part)
{
    auto lines = TraceLogger::shared().ringLines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
}

TEST(DocumentsWipe, EmptiesOnlyTheHomesOwnDocumentsFolder)
{
    test::TempHome home;
    fs::path documents = home.home().documentsFolder();
    // A sibling of the home, named after it so that temporary homes with different names do not
    // collide. It lies outside the home, so the test removes it itself at the end.
    fs::path outside = home.root().parent_path() / (home.root().filename().string() + "-outside");
    ASSERT_TRUE(createFolder(outside / "keep"));
    ASSERT_TRUE(writeFileAtomically(outside / "keep" / "precious.txt", std::string_view("x")));
    ASSERT_TRUE(writeFileAtomically(documents / "old.txt", std::string_view("x")));
    ASSERT_TRUE(createFolder(documents / "folder" / "deep"));
    // The wipe has to delete this link as an entry and leave the folder it points to untouched.
    fs::create_directory_symlink(outside / "keep", documents / "link");

    // Only the entries directly in the folder count: old.txt, folder and link make 3, while
    // folder/deep goes with its parent.
    EXPECT_EQ(DocumentsWipe::removeFilesFromDocumentDirectory(home.home()), 3);
    EXPECT_TRUE(listFolder(documents)->empty());
    EXPECT_TRUE(fileExists(outside / "keep" / "precious.txt")) << "the wipe followed a link out of the home";

    // A documents folder that is itself a link elsewhere is left alone.
    ASSERT_TRUE(removePath(documents));
    fs::create_directory_symlink(outside / "keep", documents);
    EXPECT_EQ(DocumentsWipe::removeFilesFromDocumentDirectory(home.home()), 0);
    EXPECT_TRUE(fileExists(outside / "keep" / "precious.txt"));
    // Removing a symlink deletes the link and not its target, so the outside folder is still there
    // for the next line to clear.
    fs::remove(documents);
    removePath(outside);
}

TEST(LaunchPing, SendsTheHashedInstallationIdentifierOnceAndOnlyWithAnAddress)
{
    test::TempHome home;
    test::LoopbackServer server;
    server.setReply("/f0", test::LoopbackServer::Reply::text("ok"));
    fs::path caches = home.home().cachesFolder();
    const std::string id = "0123456789abcdef0123456789abcdef";

    LaunchPing::Request request { "", "tessaly", id, caches, 10 };
    EXPECT_FALSE(LaunchPing::reportAppOpenToAdMob(request)) << "no address: no ping";
    EXPECT_EQ(server.requestCount(), 0u);

    request.address = server.url("");
    EXPECT_TRUE(LaunchPing::reportAppOpenToAdMob(request));
    ASSERT_EQ(server.requestCount(), 1u);
    std::string hash = *LaunchPing::hashedISU(id);
    // An MD5 digest is 16 bytes, hence 32 hex digits. The query below is compared whole, so the
    // order of its parameters matters too.
    EXPECT_EQ(hash.size(), 32u);
    EXPECT_EQ(hash.find_first_of("abcdef"), std::string::npos) << "upper-case hex";
    EXPECT_EQ(server.requests()[0].query, "isu=" + hash + "&md5=1&app_id=tessaly");
    EXPECT_EQ(server.requests()[0].query.find(id), std::string::npos) << "the identifier itself went out";
    EXPECT_TRUE(fileExists(caches / LaunchPing::kMarker));

    // The result is true although nothing is sent: it tells that the ping has been made, now or at
    // an earlier launch.
    EXPECT_TRUE(LaunchPing::reportAppOpenToAdMob(request));
    EXPECT_EQ(server.requestCount(), 1u) << "the marker ends the pings";
}

TEST(LaunchPing, AFailedOrEmptyReplyIsTriedAgainNextLaunch)
{
    test::TempHome home;
    test::LoopbackServer server;
    LaunchPing::Request request { server.url(""), "tessaly", "id", home.home().cachesFolder(), 10 };
    // A 200 with an empty body counts as a failure just as the 503 does. Neither may write the
    // marker, or the next launch would not try again.
    server.setReply("/f0", test::LoopbackServer::Reply::text("", 200));
    EXPECT_FALSE(LaunchPing::reportAppOpenToAdMob(request));
    server.setReply("/f0", test::LoopbackServer::Reply::text("busy", 503));
    EXPECT_FALSE(LaunchPing::reportAppOpenToAdMob(request));
    EXPECT_FALSE(fileExists(home.home().cachesFolder() / LaunchPing::kMarker));
    // An empty identifier has no hash at all, so the result holds no value.
    EXPECT_FALSE(LaunchPing::hashedISU(""));
}

TEST(LaunchTrace, TracesNamesAndKeysNeverValuesOrWholeTokens)
{
    TraceLogInit(kTraceVerb, false, nullptr, 1, 1); // ring only; a no-op when already started
    test::TempHome home;
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setString("fb-secret-4711", "FacebookID");
    defaults->setBool(true, "isMusicOn");
    // The description must list the key FacebookID but not the string stored under it.
    std::string keys = TessalyAppDelegate::describeDefaultsKeys(*defaults);
    EXPECT_NE(keys.find("FacebookID"), std::string::npos);
    EXPECT_EQ(keys.find("fb-secret-4711"), std::string::npos);

    NotificationCenter center;
    NotificationInterceptor::setupNotificationInterceptor(center);
    center.post("gardenPostedSomething", nullptr, Value::dictionary({ { "token", "tok-secret-99" } }));
    center.post("COM.CORVANE.TRACKER.COUNTFRAME");
    // This positive check gives the two after it their meaning: the interceptor does trace, so the
    // missing token and the missing COUNTFRAME name are not just the sign of an empty ring.
    EXPECT_TRUE(ringContains("name=gardenPostedSomething"));
    EXPECT_FALSE(ringContains("tok-secret-99"));
    EXPECT_FALSE(ringContains("COUNTFRAME"));

    std::string token = "<0123abcd 4567ef01>";
    // The first four characters stay readable, the opening bracket included, so <0123abcd begins
    // with <012; the second group must be gone.
    std::string masked = RegisterDeviceTokenAction::maskToken(token);
    EXPECT_EQ(masked.find("4567ef01"), std::string::npos);
    EXPECT_EQ(masked.substr(0, 4), "<012");
}

} // namespace
} // namespace tessaly
