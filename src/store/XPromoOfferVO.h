#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

// One cross-promotion offer of "xpromo.getOffers": the promoted game, its tile picture, the reward
// promised for trying it (type 2 gold, any other silver) and the address a tap opens.
struct XPromoOfferVO {
    static constexpr int kGoldReward = 2;

    std::string game_title;
    std::string image_url;
    std::int32_t game_id = 0;
    std::int32_t reward_type = 0;
    std::int32_t reward_value = 0;
    std::string game_url; // "game_launch_url"
    std::string title_url; // never sent

    static XPromoOfferVO fromValue(const Value& record);
    // The keyed entries of an offer list, in order.
    static std::vector<XPromoOfferVO> rowsOf(const Value& list);
};

// One application the share-app popup recommends (the bootstrap's "cross_promotions"): the key of
// its texts, its picture's asset path and its store address.
struct CrossPromotionVO {
    std::string cpid;
    std::string name;
    std::string image_path;
    std::string app_store_url;

    static CrossPromotionVO fromValue(const Value& record);
    static std::vector<CrossPromotionVO> rowsOf(const Value& list);
};

} // namespace tessaly
