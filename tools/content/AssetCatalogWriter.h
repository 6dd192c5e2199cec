#pragma once

#include "ContentBuilder.h"

#include <string>
#include <vector>

namespace tessaly::content {

// The asset catalogue: an "allAssets" element holding one "a" per asset with its key "k" and
// revision "r", in the order given.
class AssetCatalogWriter {
public:
    static std::string write(const std::vector<CatalogEntry>& entries);
};

} // namespace tessaly::content
