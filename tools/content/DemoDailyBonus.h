#pragma once

#include "ContentBuilder.h"
#include "DemoTexts.h"
#include "foundation/Result.h"

#include <span>

namespace tessaly::content {

// The newspaper's daily bonus and featured strip: the bundle pictures of the day tiles (silver,
// mystery gift, the collect highlight) and the featured strip's background, and their texts
// (joined to the text files by DemoTexts).
class DemoDailyBonus {
public:
    static Status addTo(ContentBuilder& builder);
    static std::span<const DemoText> texts();
};

} // namespace tessaly::content
