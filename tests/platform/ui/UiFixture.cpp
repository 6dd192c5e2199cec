/*
 * Gives each UI test the same starting state and cleans up after it, with helpers to make PNG
 * resources and read composed pixels. Screen, resource folders and image cache are shared by the
 * process, so they are set again for each test.
 */
#include "UiFixture.h"

#include "foundation/FileUtils.h"
#include "ui/Compositor.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/ResourcePaths.h"
#include "ui/Screen.h"
#include "ui/View.h"

#include <atomic>
#include <cstring>
#include <unistd.h>

namespace tessaly::test {

UiFixture::UiFixture()
{
    static std::atomic<int> counter { 0 };
    // Process id and counter keep test processes and fixtures out of each other's folders.
    m_temp = std::filesystem::temp_directory_path()
        / ("tessaly-ui-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(m_temp);
    Screen::main().configure({ 1024, 768 }, 1);
    ResourcePaths::setFolders({ TESSALY_UI_TEST_DIR, m_temp });
    // Otherwise a picture cached under the same name by an earlier test could be returned.
    Image::purgeCache();
    View::setAnimationsEnabled(true);
}

UiFixture::~UiFixture()
{
    Image::purgeCache();
    ResourcePaths::setFolders({});
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_temp, ec);
}

void UiFixture::writeImage(const std::string& name, Size size, Color fill, double scale, Color border)
{
    auto image = Image::draw(size, scale, [&](GraphicsContext& ctx) {
        ctx.setFillColor(fill);
        ctx.fillRect({ 0, 0, size.width, size.height });
        if (!border.isClear()) {
            ctx.setFillColor(border);
            ctx.fillRect({ 0, 0, size.width, 1 });
            ctx.fillRect({ 0, size.height - 1, size.width, 1 });
            ctx.fillRect({ 0, 0, 1, size.height });
            ctx.fillRect({ size.width - 1, 0, 1, size.height });
        }
    });
    auto png = image->pngData();
    // A failed assertion leaves only this helper; the calling test runs on.
    ASSERT_TRUE(png.ok()) << png.error();
    ASSERT_TRUE(writeFileAtomically(m_temp / name, png.value()).ok());
}

UiFixture::Rgba UiFixture::pixelAt(const Compositor& c, int x, int y)
{
    std::uint32_t p = 0;
    std::memcpy(&p, c.pixels() + static_cast<std::size_t>(y) * c.stride() + static_cast<std::size_t>(x) * 4, 4);
    int a = static_cast<int>(p >> 24);
    // Undoes premultiplied alpha with rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
    // Alpha 0 would divide by zero.
    auto un = [a](std::uint32_t v) { return a == 0 ? 0 : static_cast<int>((v * 255 + a / 2) / a); };
    return { un((p >> 16) & 0xff), un((p >> 8) & 0xff), un(p & 0xff), a };
}

} // namespace tessaly::test

// Fontconfig keeps its configuration and caches for the life of the process; under the leak
// checker they look like leaks at exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
