// tessaly-scenedump ARCHIVE.zip [--ticks N] [-o tree.png]
//
// Unpacks a hidden-object scene archive into a temporary folder, reads its definition with the
// game's reader and prints one line per clip (level, name, object name, frame, global position,
// touchable index, first picture, tracks). --ticks N adds each animated clip's frame and sample
// per tick; -o draws the root clip as laid out on the iPad.

#include "AssetManager/SceneArchive.h"
#include "FolderScenePictures.h"
#include "SceneDump.h"
#include "foundation/StandaloneSessions.h"
#include "hog/scene/SceneDefinitionReader.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tessaly;

namespace {

constexpr const char* kUsage = "usage: tessaly-scenedump ARCHIVE.zip [--ticks N] [-o tree.png]\n";

// The temporary folder, removed on every way out.
struct TempFolder {
    fs::path path;
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
};

// The scene's name: the archive's one top folder, else the file's stem.
std::string sceneNameOf(const fs::path& unpacked, const fs::path& archive)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(unpacked, error)) {
        if (entry.is_directory())
            return entry.path().filename().string();
    }
    return archive.stem().string();
}

} // namespace

int main(int argc, char** argv)
{
    // This program runs no game: the floors it asks answer from standalone sessions of its own.
    tessaly::StandaloneSessions standalone;
    fs::path archive;
    fs::path output;
    int ticks = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--ticks" && i + 1 < argc) {
            ticks = std::atoi(argv[++i]);
            if (ticks < 0 || ticks > 100000) {
                std::cerr << "--ticks wants a count from 0 to 100000\n";
                return 2;
            }
        } else if (arg == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (archive.empty() && !arg.starts_with("-")) {
            archive = arg;
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (archive.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    std::ifstream in(archive, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << archive << "\n";
        return 1;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    TempFolder temp;
    std::error_code error;
    temp.path = fs::temp_directory_path(error) / ("tessaly-scenedump-" + std::to_string(::getpid()));
    if (Status unpacked = SceneArchive::unzipBytes(bytes, temp.path, SceneArchive::Limits {}); !unpacked) {
        std::cerr << "not a usable scene archive: " << unpacked.error() << "\n";
        return 1;
    }
    const std::string scene = sceneNameOf(temp.path, archive);
    if (!SceneArchive::isValidSceneName(scene)) {
        std::cerr << "the archive's scene name '" << scene << "' cannot name a scene\n";
        return 1;
    }
    SceneDefinitionReader reader(scene, std::make_shared<scenedump::FolderScenePictures>(temp.path));
    auto tree = reader.readScene();
    if (!tree) {
        std::cerr << tree.error() << "\n";
        return 1;
    }
    std::cout << "scene " << scene << ": " << tree->touchable.size() << " touchable clips\n";
    scenedump::SceneDump::printTree(*tree, std::cout);
    if (ticks > 0)
        scenedump::SceneDump::printTicks(*tree, ticks, std::cout);
    if (!output.empty()) {
        if (Status drawn = scenedump::SceneDump::drawTree(*tree, output); !drawn) {
            std::cerr << drawn.error() << "\n";
            return 1;
        }
        std::cout << "drawn to " << output.string() << "\n";
    }
    return 0;
}
