/*
 * Tries to take a lock file at a path where something may already stand, and checks both the
 * outcome and that a neighbouring file is unharmed. Each row plants its obstacle, acquires the
 * lock, and then compares the neighbour's text with what was written before.
 */
#include "foundation/FileLock.h"
#include "foundation/FileUtils.h"
#include "support/TempHome.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace tessaly;
namespace fs = std::filesystem;

namespace {

// What stands where a lock file is taken: only a plain file of its own name (or nothing) is
// locked; a link of either kind to another file is refused and that file keeps every byte.
TEST(FileLockTest, TakesOnlyAPlainFileOfItsOwnName)
{
    test::TempHome temp;
    const fs::path folder = temp.root();
    const fs::path victim = folder / "precious.txt";
    const std::string kept = "the player's own words\n";

    struct Case {
        const char* name;
        std::function<void(const fs::path& lock)> plant;
        bool taken;
    };
    // A stale number such as 4242 does not make a file held, so that row must succeed. An ASSERT
    // inside a plant function leaves only that function, not the test.
    const Case cases[] = {
        { "nothing there", [](const fs::path&) {}, true },
        { "a plain file left by a killed holder",
            [](const fs::path& lock) { ASSERT_TRUE(writeFileAtomically(lock, "4242\n")); }, true },
        { "a symlink to another file", [&](const fs::path& lock) { fs::create_symlink(victim, lock); }, false },
        { "a hard link to another file", [&](const fs::path& lock) { fs::create_hard_link(victim, lock); }, false },
        { "a FIFO", [](const fs::path& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }, false },
    };
    int index = 0;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // Written afresh by rename, so a hard link planted in an earlier row no longer shares its
        // file with the victim.
        ASSERT_TRUE(writeFileAtomically(victim, kept));
        const fs::path lock = folder / ("game" + std::to_string(index++) + ".lock");
        item.plant(lock);
        std::optional<pid_t> heldBy;
        auto taken = FileLock::acquire(lock, &heldBy);
        EXPECT_EQ(taken.ok(), item.taken) << (taken.ok() ? std::string("taken") : taken.error());
        if (taken.ok()) {
            EXPECT_TRUE(taken->isHeld());
            const auto written = readTextFile(lock);
            ASSERT_TRUE(written.ok());
            // The new holder's process number must replace whatever stood in the file, the old
            // "4242" included.
            EXPECT_EQ(*written, std::to_string(::getpid()) + "\n");
        } else {
            EXPECT_FALSE(heldBy.has_value()) << "a refused open names no holder";
            EXPECT_NE(taken.error().find(lock.string()), std::string::npos) << taken.error();
        }
        const auto victimText = readTextFile(victim);
        ASSERT_TRUE(victimText.ok());
        EXPECT_EQ(*victimText, kept) << "the linked file was written";
    }
}

} // namespace
