#pragma once

#include "ContentBuilder.h"
#include "foundation/Result.h"

namespace tessaly::content {

// The blitz result panel's pictures drawn by code, and the replies of the two save calls: a
// completed play's scoring and rewards (the server adds the rewards to the player's totals).
class DemoPlayModePictures {
public:
    static constexpr const char* kThankYouPicture = "_thankyou_window_tw.png";
    static constexpr const char* kThankYouPictureChinese = "zh_cn/_thankyou_window_tw.png";

    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
