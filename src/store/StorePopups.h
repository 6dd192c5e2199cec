#pragma once

namespace tessaly {

// The store's canned message boxes, each a generic popup with its own texts.
class StorePopups {
public:
    // An energy can cannot be used now.
    static void showUnableToUseEnergyCanPopUp();
};

} // namespace tessaly
