#include "social/InviteViewController.h"

#include "shell/ViewManager.h"
#include "ui/View.h"

namespace tessaly {

InviteViewController::InviteViewController()
    : m_view(std::make_shared<View>(Rect { 0, 65, ViewManager::screenWidthPoints(), 640 }))
{
    m_view->setAccessibilityIdentifier("inviteScreen");
}

} // namespace tessaly
