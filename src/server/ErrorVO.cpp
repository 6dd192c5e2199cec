/*
 * Turns a reply's error part into a record, reading three keys through a decoder unless the value
 * already carries a finished record.
 */
#include "server/ErrorVO.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

ErrorVO::ErrorVO(const KeyedDecoder& decoder)
    : errorCode(decoder.decodeInt("errCode"))
    , errorMessage(decoder.decodeString("errMsg"))
    , errorAction(decoder.decodeString("errAction"))
{
}

std::shared_ptr<ErrorVO> ErrorVO::fromValue(const Value& value)
{
    if (!value.isKeyed())
        return nullptr;
    if (auto record = value.recordAs<ErrorVO>())
        return record;
    return std::make_shared<ErrorVO>(KeyedDecoder(value));
}

} // namespace tessaly
