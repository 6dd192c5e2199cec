/*
 * Packs every demo and fixture scene into a zip and hands the zips, then the scene records, to the
 * ContentBuilder. addTo gathers the names and calls archive for each; archive takes the loose
 * files from sceneFiles and moves them under a folder named after the scene. The first failure
 * ends the run.
 */
#include "DemoScenes.h"

#include "ContentLayout.h"
#include "DemoSceneRecords.h"
#include "DemoStories.h"
#include "FixtureScenes.h"
#include "SceneLayouts.h"

#include <string>

namespace tessaly::content {

std::string DemoScenes::archiveKey(std::string_view sceneName)
{
    return "scenes/" + std::string(sceneName) + ".zip";
}

// Fixture names are matched first and bring their own files; every other name goes through its
// layout.
std::vector<ZipWriter::Entry> DemoScenes::sceneFiles(std::string_view sceneName)
{
    for (std::string_view fixture : FixtureScenes::names()) {
        if (sceneName == fixture)
            return FixtureScenes::files(sceneName);
    }
    return SceneLayouts::files(SceneLayouts::layoutOf(sceneName));
}

Result<std::string> DemoScenes::archive(std::string_view sceneName)
{
    // A folder entry first, then the files under the top folder named after the scene.
    std::vector<ZipWriter::Entry> entries;
    // The leading 0 makes the mode octal: 040000 marks a directory and 0755 is its permissions.
    entries.push_back({ std::string(sceneName) + "/", {}, 040755 });
    for (ZipWriter::Entry& file : sceneFiles(sceneName)) {
        // For a scene named lake, bg_0.png becomes lake/bg_0.png.
        file.name = std::string(sceneName) + "/" + file.name;
        entries.push_back(std::move(file));
    }
    return ZipWriter::write(entries);
}

Status DemoScenes::addTo(ContentBuilder& builder)
{
    std::vector<std::string_view> names;
    for (const DemoScene& scene : demoScenes())
        names.push_back(scene.name);
    for (std::string_view fixture : FixtureScenes::names())
        names.push_back(fixture);
    for (std::string_view name : names) {
        auto zipped = archive(name);
        if (!zipped)
            return Status::failure("scene archive " + std::string(name) + ": " + zipped.error());
        // The tutorial's scene is never downloaded: the application carries it as "<name>.zip".
        Status added = name == SceneLayouts::kTutorialScene
            ? builder.addFile(std::string(kBundleFolder) + "/" + std::string(name) + ".zip", std::move(zipped).value())
            : builder.addAsset(archiveKey(name), std::move(zipped).value());
        if (!added)
            return added;
    }
    return DemoSceneRecords::addTo(builder);
}

} // namespace tessaly::content
