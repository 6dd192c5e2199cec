#pragma once

#include "ContentBuilder.h"
#include "DemoTexts.h"
#include "foundation/Result.h"

#include <span>

namespace tessaly::content {

// The quest icons and the reminder: the icon placeholder, the tap-me banner, the check mark, the
// bouncing arrow and the quests' action pictures (bundle), each demo quest's two icons (streamed
// under "img/QuestIcons/<icon>"), and their texts (joined to the text files by DemoTexts).
class DemoQuestHudPictures {
public:
    static Status addTo(ContentBuilder& builder);
    static std::span<const DemoText> texts();
};

} // namespace tessaly::content
