#pragma once

#include "server/vo/IABTestVO.h"

namespace tessaly {

// The player's A/B values as the A/B load stores them in the game model: the switch that allows
// full-screen ads and the reply's other values as sent.
class ABTestVO : public IABTestVO {
public:
    static constexpr const char* kShowFullScreenAd = "showFullScreenAd";

    // From the reply's record; a missing or unreadable switch is off.
    static std::shared_ptr<ABTestVO> fromValue(const Value& record);

    bool showsFullScreenAd() const override { return showFullScreenAd; }

    bool showFullScreenAd = false;
    Value values;
};

} // namespace tessaly
