#pragma once

#include "ContentBuilder.h"
#include "DemoTexts.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

#include <span>

namespace tessaly::content {

// The promotions of the demo: the ad settings ("burstly_info"), the sponsor screen, the three
// applications of the share-app popup ("cross_promotions") with their pictures and texts, the
// three cross-promotion offers of "xpromo.getOffers" with their tile pictures, and the players that see ads
// ("players/ads.json") and that paid ("players/ads-payer.json").
class DemoPromotions {
public:
    static Value burstlyInfo();
    static Value sponsorScreen();
    static Value crossPromotions();
    static Value offersReply();
    static Status addTo(ContentBuilder& builder);
    static std::span<const DemoText> texts();
};

} // namespace tessaly::content
