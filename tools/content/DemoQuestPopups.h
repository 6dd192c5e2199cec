#pragma once

#include "ContentBuilder.h"
#include "DemoTexts.h"
#include "foundation/Result.h"

#include <span>

namespace tessaly::content {

// What the quest popups, the character dialogues, the top bar's tooltips, the blitz help and the
// help page show: the characters' art and the panels' pictures in the bundle (drawn by code),
// the help index pages on the content server, and the panels' texts in both folders.
class DemoQuestPopups {
public:
    static Status addTo(ContentBuilder& builder);
    static std::span<const DemoText> texts();
};

} // namespace tessaly::content
