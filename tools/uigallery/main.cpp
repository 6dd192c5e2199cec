// tessaly-uigallery: draws one screen with every control of the view toolkit and writes it as a
// PNG with the view dump beside it, or shows it in a window (--window).

#include "Gallery.h"

#include "foundation/FileUtils.h"
#include "foundation/RunLoop.h"
#include "foundation/StandaloneSessions.h"
#include "ui/ResourcePaths.h"
#include "ui/ViewDump.h"
#include "window/SdlDriver.h"
#include "window/WindowHost.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace tessaly;

namespace {

void usage(std::FILE* stream)
{
    std::fputs(
        "usage: tessaly-uigallery [-o picture.png] [--dump views.json] [--device ipad|phone|phone1x] [--window]\n",
        stream);
}

// A stand-in garden frame: sky over grass, the way the GL view would hand one over.
std::vector<std::uint8_t> gardenFrame(int w, int h)
{
    // Widening w first makes the whole product size_t arithmetic, so a large frame cannot overflow
    // int.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            double t = static_cast<double>(y) / h;
            // t runs from 0 at the top row towards 1 at the bottom. The sine moves the horizon
            // between 0.41 and 0.49 of the height, repeating about every 314 pixels.
            bool grass = t > 0.45 + 0.04 * std::sin(x * 0.02);
            // Cells are 48 by 24 pixels. At x=50, y=10 the sum is 1+0, odd, so the darker grass is
            // used; at y=30 it is 1+1, even, so the lighter.
            bool tile = ((x / 48) + (y / 24)) % 2 == 0;
            // Sky ends by t=0.49, so red climbs from 120 to about 159 and stays within a byte.
            p[0] = static_cast<std::uint8_t>(grass ? (tile ? 70 : 60) : 120 + 80 * t);
            p[1] = static_cast<std::uint8_t>(grass ? (tile ? 150 : 135) : 170 + 60 * t);
            p[2] = static_cast<std::uint8_t>(grass ? 60 : 235);
            p[3] = 255;
        }
    return rgba;
}

} // namespace

int main(int argc, char** argv)
{
    // This program runs no game: the floors it asks answer from standalone sessions of its own.
    tessaly::StandaloneSessions standalone;
    std::string output = "gallery.png";
    std::string dump;
    std::string deviceName = "ipad";
    bool windowed = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last, without its value, fails the i + 1 test, matches no later branch
        // and ends in the usage error.
        if ((arg == "-o" || arg == "--output") && i + 1 < argc)
            output = argv[++i];
        else if (arg == "--dump" && i + 1 < argc)
            dump = argv[++i];
        else if (arg == "--device" && i + 1 < argc)
            deviceName = argv[++i];
        else if (arg == "--window")
            windowed = true;
        else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else {
            usage(stderr);
            return 2;
        }
    }
    auto device = DeviceProfile::named(deviceName);
    if (!device) {
        std::fprintf(stderr, "unknown device: %s\n", deviceName.c_str());
        return 2;
    }
    // Without --dump the name follows the picture: shots/a.png gives shots/a.json, and a plain
    // shots gives shots.json.
    if (dump.empty()) {
        auto dot = output.rfind('.');
        dump = (dot == std::string::npos ? output : output.substr(0, dot)) + ".json";
    }

    std::unique_ptr<WindowDriver> driver;
    if (windowed)
        driver = std::make_unique<SdlDriver>();
    else
        driver = std::make_unique<HeadlessDriver>();
    // The move leaves driver null, so later steps test windowed instead.
    WindowHost host(std::move(driver), *device);
    if (auto opened = host.open("Tessaly UI gallery"); !opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return 1;
    }
    ResourcePaths::addFolder(TESSALY_BUNDLE_PICTURES_DIR);
    // Declared after host, so it is destroyed first, while the window holding its views still
    // exists.
    Gallery gallery(host.window());
    auto pixels = gardenFrame(device->pixelWidth(), device->pixelHeight());
    // Only points into pixels, which must stay alive and unresized while frames are drawn.
    PixelFrame garden { pixels.data(), device->pixelWidth(), device->pixelHeight(), device->pixelWidth() * 4, false };

    if (windowed) {
        // Every call hands back the same still frame. This path returns without writing the PNG or
        // the dump.
        host.run(RunLoop::main(), [&] { return &garden; });
        return 0;
    }
    host.composeFrame(&garden);
    if (auto written = host.writePng(output); !written) {
        std::fprintf(stderr, "%s: %s\n", output.c_str(), written.error().c_str());
        return 1;
    }
    // Written last, so a failure here exits with 1 but leaves the finished PNG in place.
    if (auto written = writeFileAtomically(dump, ViewDump::json(host.window()) + "\n"); !written) {
        std::fprintf(stderr, "%s: %s\n", dump.c_str(), written.error().c_str());
        return 1;
    }
    std::printf("wrote %s (%dx%d) and %s\n", output.c_str(), device->pixelWidth(), device->pixelHeight(), dump.c_str());
    return 0;
}
