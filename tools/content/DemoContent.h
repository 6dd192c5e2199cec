#pragma once

#include "ContentBuilder.h"

#include <filesystem>

namespace tessaly::content {

// The whole demo content folder: texts, reply fixtures, the server's settings, and last the
// asset catalogue listing every generated asset (served and bundled).
class DemoContent {
public:
    // Generators add their files here; the catalogue is made by finish().
    static Status addAll(ContentBuilder& builder);
    static Status finish(ContentBuilder& builder);
    static Status generate(const std::filesystem::path& folder);

    // The environment values the content ships with, for the server to publish.
    static std::string settingsJson();
};

} // namespace tessaly::content
