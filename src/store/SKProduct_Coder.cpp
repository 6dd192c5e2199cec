/*
 * Converts a purchase-service product to and from the dictionary stored in the product cache.
 * ProductIDCollection encodes each product when it writes the cache and decodes each element when
 * it reads it back, both through the same key constants.
 */
#include "store/SKProduct_Coder.h"

#include "services/PurchaseStore.h"

namespace tessaly {

SKProduct_Coder::SKProduct_Coder(const StoreProduct& product)
    : localizedDescription(product.localizedDescription)
    , localizedTitle(product.localizedTitle)
    , price(product.price)
    , priceLocale(product.priceLocale)
    , productIdentifier(product.productIdentifier)
{
}

Value SKProduct_Coder::encodeWithCoder() const
{
    return Value::dictionary({ { kDescriptionKey, Value(localizedDescription) }, { kTitleKey, Value(localizedTitle) },
        { kPriceKey, Value(price) }, { kPriceLocaleKey, Value(priceLocale) },
        { kProductIdentifierKey, Value(productIdentifier) } });
}

std::shared_ptr<SKProduct_Coder> SKProduct_Coder::initWithCoder(const Value& element)
{
    // The identifier is the one required field; without it the caller gets null and skips the
    // element.
    if (!element.isKeyed() || !element[kProductIdentifierKey].isString())
        return nullptr;
    // Text of a missing or wrong type becomes an empty string, so a damaged title does not cost
    // the whole product.
    auto text = [&](const char* key) { return element[key].isString() ? element[key].asString() : std::string(); };
    auto coder = std::make_shared<SKProduct_Coder>();
    coder->localizedDescription = text(kDescriptionKey);
    coder->localizedTitle = text(kTitleKey);
    // A price that is not a number reads as 0.
    coder->price = element[kPriceKey].isNumber() ? element[kPriceKey].asDouble() : 0;
    coder->priceLocale = text(kPriceLocaleKey);
    coder->productIdentifier = element[kProductIdentifierKey].asString();
    return coder;
}

} // namespace tessaly
