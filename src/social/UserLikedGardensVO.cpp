/*
 * Decodes a liked garden's owner through the base record under this class name.
 */
#include "social/UserLikedGardensVO.h"

namespace tessaly {

UserLikedGardensVO::UserLikedGardensVO(const KeyedDecoder& decoder)
    : BaseUserVO(decoder, kClassName)
{
}

} // namespace tessaly
