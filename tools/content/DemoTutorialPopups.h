#pragma once

#include "ContentBuilder.h"
#include "DemoTexts.h"
#include "foundation/Result.h"

#include <span>
#include <string>
#include <vector>

namespace tessaly::content {

// What the tutorial's popups show: the six characters of the garden-name popup with their
// highlight, the forbidden words of the garden name ("obscenities2.plist", Chinese and Latin)
// in the bundle, and the texts of the welcome, garden-name, hint-unlock and level-up popups in
// both folders.
class DemoTutorialPopups {
public:
    static constexpr const char* kForbiddenWordsFile = "obscenities2.plist";
    static Status addTo(ContentBuilder& builder);
    static std::span<const DemoText> texts();
    static const std::vector<std::string>& forbiddenWords();
    static std::string forbiddenWordsPlist();
};

} // namespace tessaly::content
