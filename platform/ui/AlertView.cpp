/*
 * Puts a message box with buttons over a view and reports the button pressed. Showing builds the
 * subviews from the stored texts and enters the alert in a static list, whose strong reference
 * keeps it alive until dismissal. A press leads to dismissWithClickedButtonIndex, which calls the
 * delegate once before and once after the alert is taken down. m_visible blocks a second showing
 * or dismissal.
 */
#include "ui/AlertView.h"

#include "ui/Screen.h"
#include "ui/Window.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

// These references own the shown alerts, so a caller may drop its own pointer right after showing.
std::vector<std::shared_ptr<AlertView>>& shownAlerts()
{
    static std::vector<std::shared_ptr<AlertView>> list;
    return list;
}

constexpr double kBoxWidth = 284;
constexpr double kButtonHeight = 44;

} // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
    std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : m_title(std::move(title))
    , m_message(std::move(message))
    , m_delegate(std::move(delegate))
{
    // With an empty cancel title, m_cancelIndex stays -1 and the first other button gets index 0.
    if (!cancelButtonTitle.empty()) {
        m_cancelIndex = 0;
        m_buttonTitles.push_back(std::move(cancelButtonTitle));
    }
    for (auto& t : otherButtonTitles)
        m_buttonTitles.push_back(std::move(t));
    setBackgroundColor(Color::rgba(0, 0, 0, 0.4));
    setAccessibilityIdentifier("alert");
}

// Showing and dismissing use shared_from_this, so an alert must be owned by a shared_ptr, as it is
// when made here.
std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message,
    std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButtonTitle,
    std::vector<std::string> otherButtonTitles)
{
    return std::make_shared<AlertView>(std::move(title), std::move(message), std::move(delegate),
        std::move(cancelButtonTitle), std::move(otherButtonTitles));
}

// Button views are made only in build(), so a title added while the alert is up has no button
// until it is shown again.
int AlertView::addButtonWithTitle(std::string title)
{
    m_buttonTitles.push_back(std::move(title));
    return numberOfButtons() - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const
{
    if (index < 0 || index >= numberOfButtons())
        return {};
    return m_buttonTitles[static_cast<std::size_t>(index)];
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts()
{
    // Returns a copy, so a caller can dismiss alerts while looping over the result.
    return shownAlerts();
}

void AlertView::build()
{
    // Walks a copy, since removal changes the subview list. Clearing first lets a dismissed alert
    // be shown again without a second box.
    for (auto& sub : std::vector(subviews()))
        sub->removeFromSuperview();
    m_box = std::make_shared<View>();
    m_box->setBackgroundColor(Color::rgba(0.05, 0.12, 0.32, 0.92));
    m_box->setCornerRadius(10);
    m_box->setBorderWidth(2);
    m_box->setBorderColor(Color::rgba(1, 1, 1, 0.8));
    addSubview(m_box);
    m_titleLabel = std::make_shared<Label>();
    m_titleLabel->setText(m_title);
    m_titleLabel->setFont(Font::boldSystem(18));
    m_titleLabel->setTextColor(Color::whiteColor());
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setNumberOfLines(0);
    m_box->addSubview(m_titleLabel);
    m_messageLabel = std::make_shared<Label>();
    m_messageLabel->setText(m_message);
    m_messageLabel->setFont(Font::system(16));
    m_messageLabel->setTextColor(Color::whiteColor());
    m_messageLabel->setTextAlignment(TextAlignment::Center);
    m_messageLabel->setNumberOfLines(0);
    m_messageLabel->setLineBreakMode(LineBreakMode::WordWrap);
    m_box->addSubview(m_messageLabel);
    m_buttons.clear();
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto button = std::make_shared<Button>(ButtonType::RoundedRect);
        button->setTitle(m_buttonTitles[static_cast<std::size_t>(i)]);
        button->setAccessibilityIdentifier("alert-button-" + std::to_string(i));
        // The alert owns its buttons and they own this handler; a strong pointer here would form a
        // cycle and the alert would never be freed.
        std::weak_ptr<View> weak = weak_from_this();
        button->addTarget(
            [weak, i](Control&) {
                if (auto self = std::static_pointer_cast<AlertView>(weak.lock()))
                    self->dismissWithClickedButtonIndex(i, true);
            },
            ControlEventTouchUpInside);
        m_box->addSubview(button);
        m_buttons.push_back(button);
    }
    setNeedsLayout();
}

void AlertView::layoutSubviews()
{
    // Layout may run before the first build(), when there are no labels to measure.
    if (!m_box)
        return;
    Rect b = bounds();
    double inner = kBoxWidth - 24;
    double titleH = m_title.empty() ? 0 : m_titleLabel->font().sizeOfText(m_title, inner, 0).height;
    double messageH = m_message.empty() ? 0 : m_messageLabel->font().sizeOfText(m_message, inner, 0).height;
    // Exactly two buttons share a row; any other number is stacked, one per row.
    bool sideBySide = m_buttons.size() == 2;
    double rows = sideBySide ? 1 : static_cast<double>(m_buttons.size());
    // With a title 22 high, no message and two buttons: 16 + 22 + 0 + 16 + 52 + 8 = 114. The
    // button row then starts at y = 114 - 8 - 52 = 54.
    double height = 16 + titleH + (messageH > 0 ? 8 + messageH : 0) + 16 + rows * (kButtonHeight + 8) + 8;
    m_box->setFrame({ std::round(b.midX() - kBoxWidth / 2), std::round(b.midY() - height / 2), kBoxWidth, height });
    m_titleLabel->setFrame({ 12, 16, inner, titleH });
    m_messageLabel->setFrame({ 12, 16 + titleH + 8, inner, messageH });
    double y = height - 8 - rows * (kButtonHeight + 8);
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        // With inner = 260 each button is 126 wide, at x = 12 and x = 146, leaving a gap of 8 and
        // ending at 272, the right edge of the text.
        if (sideBySide)
            m_buttons[i]->setFrame({ 12 + static_cast<double>(i) * (inner / 2 + 4), y, inner / 2 - 4, kButtonHeight });
        else
            m_buttons[i]->setFrame({ 12, y + static_cast<double>(i) * (kButtonHeight + 8), inner, kButtonHeight });
    }
}

void AlertView::show()
{
    if (Window* window = Window::keyWindow()) {
        showIn(*window);
        return;
    }
    // Without a key window the alert still counts as visible and is listed, so it can be found and
    // dismissed from code, but it gets no superview.
    if (m_visible)
        return;
    build();
    m_visible = true;
    shownAlerts().push_back(std::static_pointer_cast<AlertView>(shared_from_this()));
    setFrame(Screen::main().bounds());
}

void AlertView::showIn(View& parent)
{
    if (m_visible)
        return;
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    build();
    m_visible = true;
    shownAlerts().push_back(self);
    setFrame(parent.bounds());
    parent.addSubview(self);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool)
{
    if (!m_visible)
        return;
    // Holds the alert until the function returns, since erasing it from the list may drop the last
    // other reference.
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    // During this call the alert is still visible and listed; by the second one it is gone, so the
    // delegate may show it again from there. The delegate is locked afresh each time because the
    // first call may release or replace it.
    if (auto d = m_delegate.lock())
        d->alertViewClickedButtonAtIndex(*this, index);
    m_visible = false;
    removeFromSuperview();
    std::erase(shownAlerts(), self);
    if (auto d = m_delegate.lock())
        d->alertViewDidDismissWithButtonIndex(*this, index);
}

} // namespace tessaly
