#pragma once

#include "support/LanternGarden.h"

namespace tessaly::bench {

using test::lanternGardenBootstrap;

} // namespace tessaly::bench
