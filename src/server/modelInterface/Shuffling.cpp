#include "server/modelInterface/Shuffling.h"

#include <cstdlib>
#include <ctime>

namespace tessaly {

ShuffleRandom processShuffleRandom()
{
    static bool seeded = false; // main thread only, like the shuffle itself
    if (!seeded) {
        ::srandom(static_cast<unsigned>(std::time(nullptr)));
        seeded = true;
    }
    return [] { return static_cast<std::uint32_t>(::random()); };
}

} // namespace tessaly
