#include "store/ABTestVO.h"

namespace tessaly {

namespace {

// A switch sent as a boolean, a number or a text ("1", "true", "YES").
bool readSwitch(const Value& value)
{
    if (value.isBool() || value.isNumber())
        return value.asBool();
    if (value.isString()) {
        const std::string& text = value.asString();
        return text == "1" || text == "true" || text == "TRUE" || text == "YES" || text == "yes";
    }
    return false;
}

} // namespace

std::shared_ptr<ABTestVO> ABTestVO::fromValue(const Value& record)
{
    auto vo = std::make_shared<ABTestVO>();
    if (!record.isKeyed())
        return vo;
    vo->values = record;
    vo->showFullScreenAd = readSwitch(record[kShowFullScreenAd]);
    return vo;
}

} // namespace tessaly
