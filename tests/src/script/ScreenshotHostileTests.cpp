// "screenshot PATH" from a script that names something other than a picture file: a named pipe,
// a device, a link to a device. Nothing there is replaced; the step says why.

#include "ScriptFixture.h"

#include "support/TempHome.h"
#include "window/WindowHost.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <functional>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

struct ScreenshotCase {
    const char* what;
    // Makes the node at the path; false when this machine does not let it be made.
    std::function<bool(const fs::path&)> make;
    fs::file_type kept; // the node's type afterwards
    const char* refusal; // what the step answers; none: the picture is written
};

// A case prints as its name, so its tests keep their names from run to run.
void PrintTo(const ScreenshotCase& c, std::ostream* os)
{
    *os << c.what;
}

const ScreenshotCase kCases[] = {
    { "NamedPipe", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, fs::file_type::fifo,
        "is a named pipe, not a regular file" },
    // As /dev/full is: made only where the tests may make device nodes.
    { "CharacterDevice", [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; },
        fs::file_type::character, "is a character device, not a regular file" },
    { "LinkToADevice", [](const fs::path& p) { return ::symlink("/dev/full", p.c_str()) == 0; }, fs::file_type::symlink,
        "is a link, not a regular file" },
    { "RegularFile", [](const fs::path& p) { return bool(std::ofstream(p) << "an older picture"); },
        fs::file_type::regular, nullptr },
};

class HostileScreenshot : public ScriptFixture, public ::testing::WithParamInterface<ScreenshotCase> {
protected:
    HostileScreenshot()
    {
        EXPECT_TRUE(m_host.open().ok());
        // As the game writes its pictures: what the window shows, as a PNG.
        m_context.setScreenshotWriter([this](const fs::path& path) {
            m_host.composeFrame();
            return m_host.writeShownPng(path);
        });
    }

    TempHome m_folder;
    WindowHost m_host { std::make_unique<HeadlessDriver>(), DeviceProfile::pad() };
};

TEST_P(HostileScreenshot, WritesOnlyOverARegularFile)
{
    const ScreenshotCase& c = GetParam();
    const fs::path path = m_folder.root() / "shot.png";
    if (!c.make(path))
        GTEST_SKIP() << "this machine does not let the test make the node";

    auto outcome = m_player.runText("screenshot " + path.string() + "\n");
    EXPECT_EQ(fs::symlink_status(path).type(), c.kept);
    if (c.refusal) {
        EXPECT_FALSE(outcome.ok());
        EXPECT_NE(outcome.message.find(c.refusal), std::string::npos) << outcome.message;
    } else {
        ASSERT_TRUE(outcome.ok()) << outcome.message;
        std::ifstream in(path, std::ios::binary);
        std::string magic(4, '\0');
        in.read(magic.data(), 4);
        EXPECT_EQ(magic, "\x89PNG");
    }
    // Nothing else was left beside it: no temporary picture.
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(m_folder.root()))
        entries += entry.path().filename() != "caches" && entry.path().filename() != "documents";
    EXPECT_EQ(entries, 1u);
}

INSTANTIATE_TEST_SUITE_P(Script, HostileScreenshot, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<ScreenshotCase>& info) { return std::string(info.param.what); });

} // namespace
} // namespace tessaly::test
