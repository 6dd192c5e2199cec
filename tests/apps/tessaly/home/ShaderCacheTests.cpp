// The game run as the player runs it, with a user home and a user cache folder of its own: what
// the graphics driver keeps between runs lands in the application home's caches, nowhere else.

#include "support/DevServerFixture.h"
#include "support/ScopedVariable.h"
#include "support/TempHome.h"
#include "support/TessalyProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> filesUnder(const fs::path& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        files.push_back(it->path().string());
    return files;
}

class ShaderCache : public DevServerFixture { };

TEST_F(ShaderCache, TheDriversShadersStayInTheApplicationHome)
{
    TempHome folder;
    const fs::path user = folder.root() / "user";
    const fs::path userCaches = folder.root() / "user-caches";
    const fs::path home = folder.root() / "home";
    fs::create_directories(user);
    fs::create_directories(userCaches);
    ScopedVariable homeVariable("HOME", user.string());
    ScopedVariable cacheVariable("XDG_CACHE_HOME", userCaches.string());
    ScopedVariable shaderCacheOn("MESA_SHADER_CACHE_DISABLE", "false");

    ProcessRun run = runTessaly(folder.root(),
        { "--environment", server().environmentUrl(), "--home", home.string(), "--exit-after-ready" }, 180);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(filesUnder(user), std::vector<std::string>()) << "the user's home is left alone";
    EXPECT_EQ(filesUnder(userCaches), std::vector<std::string>()) << "the user's cache folder is left alone";
    EXPECT_FALSE(filesUnder(home / "caches" / "mesa_shader_cache").empty()) << "the driver's cache is the game's";
}

} // namespace
} // namespace tessaly::test
