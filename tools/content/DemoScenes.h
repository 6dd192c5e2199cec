#pragma once

#include "ContentBuilder.h"
#include "ZipWriter.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessaly::content {

// The hidden-object scene archives of the demo: for each demo scene (and the two fixture scenes) a
// zip holding, under a top folder named after the scene, "scene_definition.xml" and the pictures
// it names (a backdrop and the findable things, some animated), all drawn by code. Served as
// "scenes/<name>.zip", with the scenes' records and item texts.
class DemoScenes {
public:
    static constexpr std::string_view kDefinitionFile = "scene_definition.xml";

    // The archive's asset key: the scene's background path with ".swf" made ".zip".
    static std::string archiveKey(std::string_view sceneName);
    // The files of one scene, named as inside its top folder ("scene_definition.xml", "bg_0.png", ...).
    static std::vector<ZipWriter::Entry> sceneFiles(std::string_view sceneName);
    // The zip of one scene (entries "<name>/<file>").
    static Result<std::string> archive(std::string_view sceneName);
    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
