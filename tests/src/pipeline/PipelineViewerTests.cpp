// tessaly-isoview draws the demo garden from the content server, through the game's stream
// manager, exactly as it draws it from the content folder read directly.
#include "Picture.h"
#include "support/DevServerFixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

// Runs the viewer program twice on the same garden, once against the content server and once
// offline, and compares the two PNG files pixel by pixel. The server's request log shows that the
// first run really fetched its art there.
class PipelineViewer : public DevServerFixture {
protected:
    static fs::path viewer() { return DevServerProcess::executable().parent_path() / "tessaly-isoview"; }

    // Runs the viewer on the demo garden; answers its exit status.
    int draw(const std::string& source, const fs::path& output)
    {
        // The paths are quoted so that spaces survive the shell, while the source stays unquoted
        // so that "--server" and its address become two arguments.
        const std::string command = "'" + viewer().string() + "' '" + TESSALY_DEMO_GARDEN + "' " + source + " -o '"
            + output.string() + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not an exit code; anything but a normal exit becomes
        // -1 and so fails the check for 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path m_folder = fs::temp_directory_path() / ("tessaly-viewer-" + std::to_string(::getpid()));
};

TEST_F(PipelineViewer, TheGardenFromTheServerIsTheGardenFromTheContentFolder)
{
    ASSERT_TRUE(fs::exists(viewer())) << viewer();
    fs::create_directories(m_folder);
    const fs::path fromServer = m_folder / "server.png";
    const fs::path fromFolder = m_folder / "folder.png";
    ASSERT_EQ(draw("--server " + server().baseUrl(), fromServer), 0);
    ASSERT_EQ(draw("--offline", fromFolder), 0);
    EXPECT_FALSE(server().requestsTo("/cdn/catalog/img/grid/dirt.png")->empty()) << "the art came from the server";

    auto a = bldtool::Picture::readPNGFile(fromServer.string());
    auto b = bldtool::Picture::readPNGFile(fromFolder.string());
    ASSERT_TRUE(a) << a.error();
    ASSERT_TRUE(b) << b.error();
    // Equal sizes come first, because the loop uses offsets from one picture to read the other.
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 3 < a->rgba.size(); i += 4)
        differing += !std::equal(a->rgba.begin() + long(i), a->rgba.begin() + long(i) + 4, b->rgba.begin() + long(i));
    EXPECT_EQ(differing, 0u) << "pixels differ";
    fs::remove_all(m_folder);
}

} // namespace
} // namespace tessaly::test
