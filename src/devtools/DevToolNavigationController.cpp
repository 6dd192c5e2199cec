/*
 * Keeps a stack of screens and shows the top one in a content area below a bar. Push and pop both
 * take the old top's view out, change the stack and then call show, which sets the back button and
 * title from the stack, so the stack must be changed first. The constructor only stores the first
 * screen; loadView shows it.
 */
#include "devtools/DevToolNavigationController.h"

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Screen.h"

namespace tessaly {

DevToolNavigationController::DevToolNavigationController(std::shared_ptr<ViewController> root)
{
    m_stack.push_back(std::move(root));
}

void DevToolNavigationController::loadView()
{
    const Rect screen = Screen::main().bounds();
    auto root = std::make_shared<View>(screen);
    root->setBackgroundColor(Color::rgba(0.93, 0.93, 0.95));
    auto bar = std::make_shared<View>(Rect { 0, 0, screen.size.width, kBarHeight });
    bar->setBackgroundColor(Color::rgba(0.2, 0.3, 0.45));
    m_title = std::make_shared<Label>(Rect { 120, 0, screen.size.width - 240, kBarHeight });
    m_title->setTextAlignment(TextAlignment::Center);
    m_title->setTextColor(Color::whiteColor());
    m_title->setAccessibilityIdentifier("navigationTitle");
    bar->addSubview(m_title);
    m_back = std::make_shared<Button>(Rect { 6, 6, 100, kBarHeight - 12 });
    m_back->setTitle(kBackTitle);
    m_back->setAccessibilityIdentifier("backButton");
    m_back->addTarget([this](Control&) { popViewControllerAnimated(true); }, ControlEventTouchUpInside);
    bar->addSubview(m_back);
    m_right = std::make_shared<Button>(Rect { screen.size.width - 126, 6, 120, kBarHeight - 12 });
    m_right->setAccessibilityIdentifier("rightBarButton");
    m_right->setBorderWidth(1);
    m_right->setBorderColor(Color::whiteColor());
    m_right->setCornerRadius(6);
    // The stored action is looked up at tap time, so this one target serves whichever screen set
    // the button last.
    m_right->addTarget(
        [this](Control&) {
            if (m_rightAction)
                m_rightAction();
        },
        ControlEventTouchUpInside);
    bar->addSubview(m_right);
    m_content = std::make_shared<View>(Rect { 0, kBarHeight, screen.size.width, screen.size.height - kBarHeight });
    root->addSubview(m_content);
    // Added after the content, so the bar lies over it.
    root->addSubview(bar);
    setView(root);
    // This comes last because show uses the content area and the back button without checking
    // them.
    if (auto top = topViewController())
        show(*top, false);
}

void DevToolNavigationController::show(ViewController& controller, bool animated)
{
    // Clearing comes before controller.view(), which may load the screen: a right button the
    // screen sets while loading would otherwise be wiped.
    setRightBarButton({}, {});
    auto screen = controller.view();
    // Bounds, not frame: the screen becomes a child of the content area, so its origin is 0 rather
    // than 44.
    screen->setFrame(m_content->bounds());
    controller.addViewTo(*m_content, animated);
    m_back->setHidden(m_stack.size() < 2);
    refreshTitle();
}

void DevToolNavigationController::refreshTitle()
{
    if (auto top = topViewController(); top && m_title)
        m_title->setText(top->title());
}

void DevToolNavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    // Builds the bar and content while the stack is unchanged, so loadView shows the old top and
    // the new screen is shown just once, below.
    view();
    if (auto top = topViewController())
        top->removeViewFromSuperview(animated);
    m_stack.push_back(controller);
    show(*controller, animated);
}

void DevToolNavigationController::popViewControllerAnimated(bool animated)
{
    // The first screen is never popped, so back() is valid after the pop.
    if (m_stack.size() < 2)
        return;
    // This copy keeps the leaving screen alive until the next one has been shown.
    auto leaving = m_stack.back();
    leaving->removeViewFromSuperview(animated);
    m_stack.pop_back();
    show(*m_stack.back(), animated);
}

void DevToolNavigationController::setRightBarButton(const std::string& title, std::function<void()> action)
{
    m_rightAction = std::move(action);
    if (!m_right)
        return;
    m_right->setTitle(title);
    m_right->setHidden(title.empty());
}

} // namespace tessaly
