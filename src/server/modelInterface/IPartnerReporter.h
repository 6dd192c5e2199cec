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
};

} // namespace tessaly
