/*
 * Builds the money value; the text arguments are taken by value and moved into the members, and
 * the amount is stored unchecked.
 */
#include "BITracker/BaseMoney.h"

#include <utility>

namespace tessaly {

BaseMoney::BaseMoney(std::string currency, double amount, std::string item)
    : currency(std::move(currency))
    , amount(amount)
    , itemBaseMoney(std::move(item))
{
}

BaseMoney BaseMoney::getInstanceWithCurrency(std::string currency, double amount, std::string item)
{
    return BaseMoney(std::move(currency), amount, std::move(item));
}

} // namespace tessaly
