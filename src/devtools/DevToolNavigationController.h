#pragma once

#include "ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class Button;
class Label;

// A stack of screens under a bar with the top screen's title, a back button (from the second
// screen on) and an optional right button: the developer tools' navigation.
class DevToolNavigationController : public ViewController {
public:
    static constexpr double kBarHeight = 44;
    static constexpr const char* kBackTitle = "Back";

    explicit DevToolNavigationController(std::shared_ptr<ViewController> root);

    void loadView() override;
    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    void popViewControllerAnimated(bool animated);
    // The top screen's right bar button; an empty title removes it.
    void setRightBarButton(const std::string& title, std::function<void()> action);
    // Re-reads the top screen's title into the bar.
    void refreshTitle();

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    std::shared_ptr<ViewController> topViewController() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    const std::shared_ptr<Button>& rightButton() const { return m_right; }
    const std::shared_ptr<Button>& backButton() const { return m_back; }
    const std::shared_ptr<Label>& titleLabel() const { return m_title; }

private:
    void show(ViewController& controller, bool animated);
    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::shared_ptr<View> m_content;
    std::shared_ptr<Label> m_title;
    std::shared_ptr<Button> m_back;
    std::shared_ptr<Button> m_right;
    std::function<void()> m_rightAction;
};

} // namespace tessaly
