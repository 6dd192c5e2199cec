#pragma once

#include "ContentBuilder.h"
#include "foundation/Result.h"

#include <string>

namespace tessaly::content {

// The pictures the popups name from the application's bundle, drawn by code: the gold bars and
// the silver coins of the shortage popup, the visit-loading background and the construction icon.
class DemoPopupPictures {
public:
    static constexpr const char* kGoldBars = "img_goldBars.png";
    static constexpr const char* kCoins = "coins.png";
    static constexpr const char* kVisitLoading = "template_visitLoading.png";
    static constexpr const char* kBuildEdit = "icon_buildedit.png";

    static std::string goldBars();
    static std::string coins();
    static std::string visitLoading();
    static std::string buildEdit();
    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
