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
};

} // namespace tessaly
