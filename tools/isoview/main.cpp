// tessaly-isoview: draws a garden described in JSON through the world facade, headless, and
// writes the frame as a PNG.

#include "GardenRenderer.h"
#include "GardenScene.h"
#include "LocalServer.h"
#include "Picture.h"
#include "foundation/FileUtils.h"
#include "foundation/StandaloneSessions.h"

#include <cstdio>
#include <string>

using namespace tessaly;

namespace {

// Takes the command line through to a finished picture: arguments, scene, content folder, server,
// rendering, PNG, file. The cheap checks come first, so a faulty garden is reported before a
// server is started. The server address decides how art is read: it is the given one, that of a
// child started here, or empty for offline. Exit code 2 stands for wrong usage, 1 for a failure or
// missing art, and 0 for a complete picture or a request for help.
void usage(std::FILE* stream)
{
    std::fputs("usage: tessaly-isoview GARDEN.json -o PICTURE.png [--server URL | --offline] [--content FOLDER]\n"
               "  Art is fetched from the content server at URL through the game's stream manager; without\n"
               "  --server a local tessaly-devserver is started over the content folder. --offline reads the\n"
               "  content folder directly.\n",
        stream);
}

} // namespace

int main(int argc, char** argv)
{
    // This program runs no game: the floors it asks answer from standalone sessions of its own.
    tessaly::StandaloneSessions standalone;
    std::string garden;
    std::string output;
    std::string content = TESSALY_DEFAULT_CONTENT_DIR;
    std::string server;
    bool offline = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last fails the i + 1 test, matches no later
        // branch either, and ends in the usage text.
        if ((arg == "-o" || arg == "--output") && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "--content" && i + 1 < argc) {
            content = argv[++i];
        } else if (arg == "--server" && i + 1 < argc) {
            server = argv[++i];
        } else if (arg == "--offline") {
            offline = true;
        } else if (arg == "-h" || arg == "--help") {
            usage(stdout);
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && garden.empty()) {
            // Only the first bare word is taken; with garden filled, a second one goes to the
            // usage branch.
            garden = arg;
        } else {
            usage(stderr);
            return 2;
        }
    }
    if (garden.empty() || output.empty()) {
        usage(stderr);
        return 2;
    }

    auto scene = isoview::GardenScene::load(garden);
    if (!scene) {
        std::fprintf(stderr, "tessaly-isoview: %s\n", scene.error().c_str());
        return 1;
    }
    if (!folderExists(content)) {
        std::fprintf(stderr,
            "tessaly-isoview: no content folder at %s (build tessaly_demo_content or give --content)\n",
            content.c_str());
        return 1;
    }
    // The two contradict each other: offline is passed on as an empty address, which --server
    // would fill.
    if (offline && !server.empty()) {
        usage(stderr);
        return 2;
    }
    // Declared outside the if so that the child lives until main returns; its destructor would
    // otherwise stop the server before renderGarden fetches from it.
    isoview::LocalServer local;
    if (!offline && server.empty()) {
        if (Status started = local.start(isoview::LocalServer::besideThisProgram(), content); !started) {
            std::fprintf(stderr, "tessaly-isoview: %s\n", started.error().c_str());
            return 1;
        }
        server = local.baseUrl();
    }
    // Gives a typed address the same form as LocalServer's, without slashes at the end. Offline,
    // the string is empty and the loop does not run.
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    auto rendered = isoview::renderGarden(*scene, isoview::GardenSource { content, server });
    if (!rendered) {
        std::fprintf(stderr, "tessaly-isoview: %s\n", rendered.error().c_str());
        return 1;
    }
    const PixelImage& frame = rendered->picture;
    // Sized from the frame, because the pixel buffer is replaced as a whole in the next step.
    bldtool::Picture picture(std::uint32_t(frame.width), std::uint32_t(frame.height));
    picture.rgba = frame.rgba;
    auto png = picture.encodePNG();
    if (!png) {
        std::fprintf(stderr, "tessaly-isoview: %s\n", png.error().c_str());
        return 1;
    }
    if (Status written = writeFileAtomically(output, std::span<const std::uint8_t>(*png)); !written) {
        std::fprintf(stderr, "tessaly-isoview: %s: %s\n", output.c_str(), written.error().c_str());
        return 1;
    }
    // Reported after the file is written: a garden with missing art still leaves a picture to look
    // at, and the exit code of 1 marks it as incomplete.
    for (const std::string& key : rendered->missing)
        std::fprintf(stderr, "tessaly-isoview: %s could not be read\n", key.c_str());
    std::printf("%s: %d x %d, %zu buildings\n", output.c_str(), frame.width, frame.height, scene->buildings.size());
    return rendered->missing.empty() ? 0 : 1;
}
