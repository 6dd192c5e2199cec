/*
 * Opens a plain GenericPopUp built from three fixed numbers.
 */
#include "store/StorePopups.h"

#include "shell/popups/GenericPopUp.h"

namespace tessaly {

void StorePopups::showUnableToUseEnergyCanPopUp()
{
    GenericPopUp::open(GenericPopUp::plain(25, 26, 4));
}

} // namespace tessaly
