#pragma once

#include <optional>
#include <string>

namespace tessaly {

// The partner analytics reports the player model and the shop make (one reporter per report).
class IPartnerReporter {
public:
    virtual ~IPartnerReporter() = default;
    // Sent when energy drops to 9 or below.
    virtual void updateUserLoginCount() = 0;
    // Gold spent: consume type, gold, product (the item id), player level, sale type.
    virtual void userConsume(const std::optional<std::string>& type, const std::string& ybl, const std::string& product,
        const std::string& level, const std::string& saleType)
        = 0;
    // A bought in-app product: stat, gold, price, type, player level, state and the order numbers.
    virtual void userOrder(const std::string& stat, const std::string& ybl, const std::string& money,
        const std::string& type, const std::string& level, const std::string& state, const std::string& orderNumber1,
        const std::string& orderNumber2)
        = 0;
};

} // namespace tessaly
