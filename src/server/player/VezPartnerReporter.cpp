#include "server/player/VezPartnerReporter.h"

#include "BITracker/VezBIHelper.h"

namespace tessaly {

void VezPartnerReporter::updateUserLoginCount()
{
    if (auto helper = VezBIHelper::create())
        helper->updateUserLoginCount();
}

void VezPartnerReporter::userConsume(const std::optional<std::string>& type, const std::string& ybl,
    const std::string& product, const std::string& level, const std::string& saleType)
{
    if (auto helper = VezBIHelper::create())
        helper->userConsume(type, ybl, product, level, saleType);
}

} // namespace tessaly
