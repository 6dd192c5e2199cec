#pragma once

#include "foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

struct StoreProduct;

// The kept copy of one purchase-service product: one element of the product cache, a dictionary
// of the five keys below.
class SKProduct_Coder {
public:
    static constexpr const char* kDescriptionKey = "localizedDescription";
    static constexpr const char* kTitleKey = "localizedTitle";
    static constexpr const char* kPriceKey = "price";
    static constexpr const char* kPriceLocaleKey = "priceLocale";
    static constexpr const char* kProductIdentifierKey = "productIdentifier";

    SKProduct_Coder() = default;
    explicit SKProduct_Coder(const StoreProduct& product);

    Value encodeWithCoder() const;
    // None when the element is not a dictionary with a string identifier.
    static std::shared_ptr<SKProduct_Coder> initWithCoder(const Value& element);

    std::string localizedDescription;
    std::string localizedTitle;
    double price = 0;
    std::string priceLocale;
    std::string productIdentifier;
};

} // namespace tessaly
