/*
 * Turns reply records into typed offer and recommendation rows. Each fromValue reads one record
 * field by field through the helpers for text and numbers, and both rowsOf methods share keyedRows
 * for walking a list.
 */
#include "store/XPromoOfferVO.h"

#include "foundation/StringUtils.h"

namespace tessaly {

namespace {

// A missing or null member becomes an empty string.
std::string offerText(const Value& record, const char* key)
{
    const Value& value = record[key];
    return value.isNullish() ? std::string() : stringValueOf(value);
}

std::int32_t offerNumber(const Value& record, const char* key)
{
    // Read as 64 bits and then narrowed, so the value has to fit in 32 bits to come through
    // unchanged.
    return static_cast<std::int32_t>(longLongValueOf(record[key]));
}

// Anything but a list gives no rows. Entries that are not keyed are skipped, so a list of record,
// null, record gives two rows and positions may shift.
template <class Row> std::vector<Row> keyedRows(const Value& list)
{
    std::vector<Row> rows;
    if (!list.isArray())
        return rows;
    for (const Value& item : list.items())
        if (item.isKeyed())
            rows.push_back(Row::fromValue(item));
    return rows;
}

} // namespace

XPromoOfferVO XPromoOfferVO::fromValue(const Value& record)
{
    XPromoOfferVO offer;
    offer.game_title = offerText(record, "game_title");
    offer.image_url = offerText(record, "image_url");
    offer.game_id = offerNumber(record, "game_id");
    offer.reward_type = offerNumber(record, "reward_type");
    offer.reward_value = offerNumber(record, "reward_value");
    offer.game_url = offerText(record, "game_launch_url");
    return offer;
}

std::vector<XPromoOfferVO> XPromoOfferVO::rowsOf(const Value& list)
{
    return keyedRows<XPromoOfferVO>(list);
}

CrossPromotionVO CrossPromotionVO::fromValue(const Value& record)
{
    // Filled by position: the order here must match the order in which the fields are declared.
    return { offerText(record, "cpid"), offerText(record, "name"), offerText(record, "image_path"),
        offerText(record, "app_store_url") };
}

std::vector<CrossPromotionVO> CrossPromotionVO::rowsOf(const Value& list)
{
    return keyedRows<CrossPromotionVO>(list);
}

} // namespace tessaly
