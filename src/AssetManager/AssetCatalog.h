#pragma once

#include "foundation/Result.h"

#include <map>
#include <string>
#include <string_view>

namespace tessaly {

// The asset catalogue: an "allAssets" element anywhere in the document holding one "a" per asset,
// each with a key "k" and a revision "r". Entries without both texts are skipped and a repeated
// key keeps its last revision.
class AssetCatalog {
public:
    using Entries = std::map<std::string, std::string>; // asset key -> revision text

    // A document that does not parse is a failure; one without "allAssets" gives no entries.
    // `address` names the document in error messages.
    static Result<Entries> parse(std::string_view bytes, std::string_view address = {});
};

} // namespace tessaly
