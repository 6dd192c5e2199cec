#pragma once

#include <string>

namespace tessaly {

// An amount of one currency, and the item it paid for when there is one.
class BaseMoney {
public:
    BaseMoney() = default;
    BaseMoney(std::string currency, double amount, std::string item = {});
    static BaseMoney getInstanceWithCurrency(std::string currency, double amount, std::string item = {});

    std::string currency;
    double amount = 0;
    std::string itemBaseMoney;
};

} // namespace tessaly
