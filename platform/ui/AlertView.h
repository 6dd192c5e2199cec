#pragma once

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, int buttonIndex) { }
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, int buttonIndex) { }
};

// A modal message box over the whole key window: title, message and buttons. The cancel button
// (when given) has index 0, the others follow in order. A shown alert keeps itself alive until it
// is dismissed.
class AlertView : public View {
public:
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
        std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
    static std::shared_ptr<AlertView> create(std::string title, std::string message,
        std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButtonTitle,
        std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return m_title; }
    const std::string& message() const { return m_message; }
    int addButtonWithTitle(std::string title);
    int numberOfButtons() const { return static_cast<int>(m_buttonTitles.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return m_cancelIndex; }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // Over the whole key window (or nowhere visible when there is none).
    void show();
    // Over a given view, filling it.
    void showIn(View& parent);
    // Tells the delegate which button was pressed, then takes the alert off the screen.
    void dismissWithClickedButtonIndex(int index, bool animated);
    bool isVisible() const { return m_visible; }
    // Alerts on screen, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

    void layoutSubviews() override;

private:
    void build();

    std::string m_title;
    std::string m_message;
    std::weak_ptr<AlertViewDelegate> m_delegate;
    std::vector<std::string> m_buttonTitles;
    int m_cancelIndex = -1;
    bool m_visible = false;
    std::shared_ptr<View> m_box;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Label> m_messageLabel;
    std::vector<std::shared_ptr<Button>> m_buttons;
};

} // namespace tessaly
