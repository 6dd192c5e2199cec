#pragma once

#include "ContentBuilder.h"
#include "DemoTexts.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

#include <span>

namespace tessaly::content {

// The demo's newspaper: the "newspaper.getNewsPaperData" reply (five daily-bonus days, silver 100
// to 400 and then the mystery gift; the featured items: a gold decoration that passes the client's
// checks, one that also asks silver, the premium lantern-street scene and an item of an unknown
// type, with priorities 3, 1, 2), the popup's texts and news actions, and its pictures.
class DemoNewsPaper {
public:
    // The featured decoration that passes, the one with a silver price, and the featured scene.
    static constexpr int kFeaturedGoldDid = 1012;
    static constexpr int kFeaturedSilverDid = 1010;
    static constexpr int kFeaturedSceneMid = 1201;
    // The news picture of entry 1.
    static constexpr const char* kNewsPicture = "news_spring_gold";

    static Value dailyBonus();
    static Value featuredItems();
    static Value reply();
    static Status addTo(ContentBuilder& builder);
    static std::span<const DemoText> texts();
};

} // namespace tessaly::content
