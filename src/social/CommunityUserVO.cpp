/*
 * Decodes a community player by handing its class name to the base record.
 */
#include "social/CommunityUserVO.h"

namespace tessaly {

CommunityUserVO::CommunityUserVO(const KeyedDecoder& decoder)
    : BaseUserVO(decoder, kClassName)
{
}

} // namespace tessaly
