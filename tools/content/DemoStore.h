#pragma once

#include "ContentBuilder.h"
#include "DemoTexts.h"
#include "foundation/Result.h"

#include <span>

namespace tessaly::content {

// The store's content: the two product-identifier lists the client reads ("Cn" for "zh_cn/",
// "Tw" otherwise), the purchase store stand-in's products ("store/products.json"), the players a
// test can reseed the server with ("players/NAME.json"), the panel's and the energy offers'
// pictures, and their texts (joined to the text files by DemoTexts).
class DemoStore {
public:
    static Status addTo(ContentBuilder& builder);
    static std::span<const DemoText> texts();
};

} // namespace tessaly::content
