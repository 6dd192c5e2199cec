/*
 * Builds the popover in code, without a layout: a label inset by 10 points on each side, hence 300
 * x 130 within 320 x 150.
 */
#include "social/InfoViewController.h"

#include "shell/BasePanel.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace tessaly {

void InfoViewController::loadView()
{
    auto root = std::make_shared<View>(Rect(115, 40, 320, 150));
    root->setBackgroundColor(Color::clear());
    root->setAccessibilityIdentifier("InfoViewController");
    infoText = std::make_shared<Label>(Rect(10, 10, 300, 130));
    infoText->setText(BasePanel::panelText(kInfoTextKey, kTexts));
    infoText->setFont(Font("ClarendonTextTF", 16));
    infoText->setTextColor(Color::whiteColor());
    // Zero lifts the line limit, so a long text wraps instead of being cut to one line.
    infoText->setNumberOfLines(0);
    root->addSubview(infoText);
    setView(root);
}

} // namespace tessaly
