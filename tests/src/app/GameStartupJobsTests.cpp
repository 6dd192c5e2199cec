// Start-up phase 22's own work: the purchase product list is reloaded only when its version
// changed, and the launch type is reported once.

#include "app/startup/GameStartupJobs.h"
#include "app/startup/LaunchRecords.h"
#include "foundation/FileUtils.h"
#include "foundation/UserDefaults.h"
#include "store/ProductIDCollection.h"
#include "store/StoreSession.h"
#include "store/StoreStartup.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// Calls the static rule directly, with no session or files. A list is kept only when a cached file
// exists and the stored version equals the server's, with "NoValue" compared as "12312": stored
// "12312" then needs no reload, while stored "7" does.
TEST(GameStartupJobsTests, TheProductListIsReloadedOnlyWhenItsVersionChanged)
{
    struct Case {
        const char* name;
        // Empty means no version was ever stored, which forces a reload whatever the server says.
        std::optional<std::string> stored;
        bool cachedFile;
        const char* metaVersion;
        bool reload;
    };
    const Case cases[] = {
        { "first run", std::nullopt, false, "7", true },
        { "no cached list", std::string("7"), false, "7", true },
        { "same version", std::string("7"), true, "7", false },
        { "new version", std::string("7"), true, "8", true },
        { "no version from the server, stand-in stored", std::string("12312"), true, "NoValue", false },
        { "no version from the server, other stored", std::string("7"), true, "NoValue", true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameStartupJobs::productListNeedsReload(c.stored, c.cachedFile, c.metaVersion), c.reload) << c.name;
    }
}

TEST(GameStartupJobsTests, TheLaunchTypeIsReportedOnceThenTheProductListAskedForWhenMissing)
{
    TempHome home;
    auto store = std::make_shared<StoreStartup>();
    // The jobs object below is given no store, so its loads reach this counter through the
    // session, which must outlive both calls.
    StoreSession session([&] {
        StoreSession::Parts parts;
        parts.startup = store;
        return parts;
    }());
    auto defaults = UserDefaults::standardUserDefaults();
    // Without a value here, the check that the key is gone after the report would pass even if
    // nothing had removed it.
    defaults->setString("local_notification:energy_refill_local_notification", LaunchRecords::kLaunchTypeKey);
    GameStartupJobs jobs({}, nullptr);
    jobs.reportLaunch();
    EXPECT_FALSE(defaults->contains(LaunchRecords::kLaunchTypeKey));
    EXPECT_EQ(store->productListLoads(), 1); // nothing stored yet

    // Both the version and the cached file are needed: with either missing, the second call would
    // load again and the running count would be 2.
    defaults->setString("12312", ProductIDCollection::kVersionKey);
    ASSERT_TRUE(writeFileAtomically(home.home().cachesFolder() / ProductIDCollection::kCacheFileName, "[]").ok());
    jobs.reportLaunch();
    EXPECT_EQ(store->productListLoads(), 1); // no network controller: "NoValue", and the stand-in is stored
}

} // namespace
} // namespace tessaly::test
