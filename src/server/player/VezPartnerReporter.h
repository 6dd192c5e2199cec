#pragma once

#include "server/modelInterface/IPartnerReporter.h"

namespace tessaly {

// The partner reports through the analytics subsystem's reporter: a new one per report, as the
// feed expects; skipped when the device has no network.
class VezPartnerReporter : public IPartnerReporter {
public:
    void updateUserLoginCount() override;
    void userConsume(const std::optional<std::string>& type, const std::string& ybl, const std::string& product,
        const std::string& level, const std::string& saleType) override;
    void userOrder(const std::string& stat, const std::string& ybl, const std::string& money, const std::string& type,
        const std::string& level, const std::string& state, const std::string& orderNumber1,
        const std::string& orderNumber2) override;
};

} // namespace tessaly
