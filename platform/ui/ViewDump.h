#pragma once

#include "foundation/Value.h"

#include <string>

namespace tessaly {

class View;

// What is on screen, for tests and for looking: each view as a dictionary with "class",
// "id" (accessibility identifier, when set), "tag", "frame" ([x, y, width, height] in screen
// points, the bounding box through all transforms), "hidden", "alpha", then by kind "text"
// (labels, text fields), "image" (image views: the picture's resource name), "titles" (buttons:
// state name -> title) and "enabled" (controls), and "subviews". A control's own parts (a
// button's title label) are left out.
class ViewDump {
public:
    static Value tree(View& root);
    static std::string json(View& root, int indent = 2);
};

} // namespace tessaly
