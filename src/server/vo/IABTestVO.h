#pragma once

#include "foundation/Value.h"

namespace tessaly {

// The player's A/B values as other subsystems read them from the game model's abTest, and the
// action that loads them ("user.getABTestValues"), run by name.
class IABTestVO : public Record {
public:
    static constexpr const char* kLoadAction = "ABTestDataLoadAction";

    // Whether full-screen ads may show.
    virtual bool showsFullScreenAd() const = 0;
};

} // namespace tessaly
