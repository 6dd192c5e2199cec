#pragma once

#include "ContentBuilder.h"
#include "foundation/Result.h"

namespace tessaly::content {

// The social popup's pictures, drawn by code: its background, the tab plates (plain and lit),
// the inbox panels' frame and footer ornaments, and the quest arrow that points at a tab.
class DemoSocialPopupPictures {
public:
    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
