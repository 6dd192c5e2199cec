/*
 * A new post starts empty apart from its date, taken at construction.
 */
#include "social/network/KIVPostInfo.h"

#include "foundation/RunLoop.h"

namespace tessaly {

KIVPostInfo::KIVPostInfo()
    : date(RunLoop::main().now())
{
}

} // namespace tessaly
