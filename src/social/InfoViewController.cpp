#include "social/InfoViewController.h"

#include "ui/Color.h"

namespace tessaly {

void InfoViewController::loadView()
{
    auto root = std::make_shared<View>(frame());
    root->setBackgroundColor(Color::clear());
    root->setAccessibilityIdentifier("infoView");
    setView(root);
}

} // namespace tessaly
