#pragma once

#include "ContentBuilder.h"
#include "DemoTexts.h"
#include "foundation/Result.h"

#include <span>

namespace tessaly::content {

// The time-crystal popups and the chapter offers: the crystal tab icon and the crystal buy
// button (bundle), each chapter's background (streamed under "Chapters/<story>_background.png"),
// and their texts (joined to the text files by DemoTexts).
class DemoOffers {
public:
    static Status addTo(ContentBuilder& builder);
    static std::span<const DemoText> texts();
};

} // namespace tessaly::content
