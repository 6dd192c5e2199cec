// The game run as the player runs it on a home a hostile user of the machine prepared: every file
// the start reads is a FIFO, a link to /dev/zero or a sparse file of 20 GB, the bundle cache's
// music a FIFO; or the caches folder a link out of the home. The game reaches its garden on
// defaults, sets aside what may matter to a person, and writes nothing outside the home.

#include "support/DevServerFixture.h"
#include "support/HostileFiles.h"
#include "support/TempHome.h"
#include "support/TessalyProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

class HostileHome : public DevServerFixture {
protected:
    ProcessRun play(const fs::path& home)
    {
        return runTessaly(m_folder.root(),
            { "--environment", server().environmentUrl(), "--home", home.string(), "--exit-after-ready" }, 180);
    }
    TempHome m_folder;
};

TEST_F(HostileHome, TheGameReachesItsGardenWhateverTheHomesFilesAre)
{
    const fs::path home = m_folder.root() / "home";
    const struct {
        fs::path file;
        HostileFileKind kind;
    } planted[] = {
        { home / "defaults.plist", HostileFileKind::Sparse20GB },
        { home / "pending_receipts.plist", HostileFileKind::Sparse20GB },
        { home / "installation-id", HostileFileKind::Fifo },
        { home / "LocalNotifications.plist", HostileFileKind::LinkToDevZero },
        { home / "private" / "facebook-session.plist", HostileFileKind::Sparse20GB },
        { home / "caches" / "bundle" / "Music.mp3", HostileFileKind::Fifo },
    };
    for (const auto& p : planted)
        ASSERT_TRUE(plantHostileFile(p.file, p.kind, 0)) << p.file;

    const ProcessRun run = play(home);
    ASSERT_EQ(run.status, 0) << run.ending() << run.out << run.err;
    for (const char* told :
        { "defaults.plist", "installation-id", "Music.mp3: not a regular file", "facebook-session.plist" })
        EXPECT_NE(run.err.find(told), std::string::npos) << "the refusal is told: " << run.err;
    struct stat kept { };
    ASSERT_EQ(::lstat((home / "defaults.plist.broken").c_str(), &kept), 0) << "set aside, not lost";
    EXPECT_EQ(kept.st_size, off_t { 20 } << 30);
    ASSERT_EQ(::lstat((home / "pending_receipts.plist.broken").c_str(), &kept), 0) << "set aside, not lost";
}

TEST_F(HostileHome, ACachesFolderLinkedOutOfTheHomeIsReplacedAndNothingIsWrittenOutside)
{
    const fs::path home = m_folder.root() / "home";
    const fs::path outside = m_folder.root() / "outside";
    fs::create_directories(home);
    fs::create_directories(outside);
    fs::create_symlink(outside, home / "caches");

    const ProcessRun run = play(home);
    ASSERT_EQ(run.status, 0) << run.ending() << run.out << run.err;
    EXPECT_NE(run.err.find("caches is a symbolic link"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(outside)) << "nothing is written outside the home";
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(home / "caches")));
    EXPECT_TRUE(fs::exists(home / "caches" / "bundle" / "Info.plist"));
}

} // namespace
} // namespace tessaly::test
