/*
 * Forwards the three partner reports with their arguments unchanged, through a helper created
 * inside the call. A null helper drops the report: nothing is queued, retried or told to the
 * caller.
 */
#include "server/player/VezPartnerReporter.h"

#include "BITracker/VezBIHelper.h"

namespace tessaly {

void VezPartnerReporter::updateUserLoginCount()
{
    // The helper is held only for this statement, so no later report can reuse it.
    if (auto helper = VezBIHelper::create())
        helper->updateUserLoginCount();
}

void VezPartnerReporter::userConsume(const std::optional<std::string>& type, const std::string& ybl,
    const std::string& product, const std::string& level, const std::string& saleType)
{
    if (auto helper = VezBIHelper::create())
        helper->userConsume(type, ybl, product, level, saleType);
}

void VezPartnerReporter::userOrder(const std::string& stat, const std::string& ybl, const std::string& money,
    const std::string& type, const std::string& level, const std::string& state, const std::string& orderNumber1,
    const std::string& orderNumber2)
{
    if (auto helper = VezBIHelper::create())
        helper->userOrder(stat, ybl, money, type, level, state, orderNumber1, orderNumber2);
}

} // namespace tessaly
