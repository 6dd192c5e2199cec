#pragma once

#include <memory>
#include <string_view>

namespace tessaly {

class LayoutOwner;
class View;

// Loads a layout with the owner's outlets and actions and answers its first top-level view; none,
// with the reason traced, when the layout cannot be read or holds no view.
std::shared_ptr<View> loadLayoutRoot(std::string_view name, LayoutOwner& owner);

} // namespace tessaly
