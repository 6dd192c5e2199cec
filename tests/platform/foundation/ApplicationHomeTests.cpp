/*
 * Checks where the application's home folder lies by default and how one home replaces another as
 * the current one. Installing a home returns the one it replaces, and callers hand that back to
 * undo the change. The temporary home used by other tests relies on the same pattern, so its
 * nesting and clean-up are tested here too.
 */
#include "foundation/ApplicationHome.h"
#include "foundation/FileUtils.h"
#include "support/ScopedVariable.h"
#include "support/TempHome.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

using namespace tessaly;
namespace fs = std::filesystem;

namespace {

using ScopedEnv = test::ScopedVariable;

TEST(ApplicationHomeTest, DefaultRootFollowsXdgDataHome)
{
    struct Case {
        const char* xdg;
        const char* expected;
    };
    const Case cases[] = {
        { "/data/xdg", "/data/xdg/tessaly" }, { nullptr, "/home/player/.local/share/tessaly" },
        { "", "/home/player/.local/share/tessaly" },
        { "relative/path", "/home/player/.local/share/tessaly" }, // not absolute: ignored
    };
    // Fixes HOME for the whole loop, so the fallback paths do not depend on the machine running
    // the test.
    ScopedEnv home("HOME", "/home/player");
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(ApplicationHome::defaultRoot(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(ApplicationHomeTest, InstallPreparesTheFoldersAndBecomesCurrent)
{
    test::TempHome outer;
    // Two levels that do not exist yet, so the parent folders have to be created as well.
    fs::path root = outer.root() / "nested" / "home";
    auto home = std::make_shared<ApplicationHome>(root);
    // Taken before the install, as the test needs a value to compare with afterwards. It expects a
    // different number, not a particular one.
    auto generation = ApplicationHome::generation();

    auto previous = ApplicationHome::install(home);
    EXPECT_EQ(previous, outer.shared());
    EXPECT_EQ(ApplicationHome::current(), home);
    EXPECT_NE(ApplicationHome::generation(), generation);
    EXPECT_TRUE(folderExists(home->cachesFolder()));
    EXPECT_TRUE(folderExists(home->documentsFolder()));
    EXPECT_EQ(home->defaultsFile().parent_path(), root);

    // Puts the outer home back while it still exists, before its own destructor runs.
    ApplicationHome::install(previous);
    EXPECT_EQ(ApplicationHome::current(), outer.shared());
}

TEST(ApplicationHomeTest, TempHomeRestoresThePreviousHomeAndRemovesItsFolder)
{
    test::TempHome outer;
    // Declared outside the block so the path can still be checked once the inner home is gone.
    fs::path innerRoot;
    {
        test::TempHome inner;
        innerRoot = inner.root();
        EXPECT_EQ(ApplicationHome::current()->root(), innerRoot);
        EXPECT_NE(innerRoot, outer.root());
        // Leaves a file behind, so the clean-up has to remove a folder that is not empty.
        ASSERT_TRUE(writeFileAtomically(inner.home().cachesFolder() / "file", "x"));
    }
    EXPECT_EQ(ApplicationHome::current()->root(), outer.root());
    EXPECT_FALSE(fs::exists(innerRoot));
}

} // namespace
