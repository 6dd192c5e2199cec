#pragma once

#include <string>
#include <string_view>

namespace tessaly::content {

// Text for an XML element's content: &, < and > become entities; everything else, UTF-8
// included, stays as it is.
std::string escapeXmlText(std::string_view text);

} // namespace tessaly::content
