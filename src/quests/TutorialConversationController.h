#pragma once

#include "foundation/Value.h"
#include "shell/ViewManager.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace tessaly {

class Button;
class ImageView;
class Label;
class View;

// The tutorial's speech bubble: the guide, drawn normally or thinking, beside a bubble with a
// title, a text and a next button, and in skip mode a skip button. Next cleans up the bubble's
// step; skip jumps over a pair of steps. Every show reloads the layout, so each step starts from
// fresh views; the step machine adds the view to a layer and removes it.
class TutorialConversationController : public ViewController {
public:
    static constexpr const char* kClassName = "TutorialConversationController";
    static constexpr const char* kNextTitleKey = "3";
    static constexpr const char* kCharacterArt = "Zezadad_2.png";
    static constexpr const char* kThinkingArt = "Zezadad_7.png";
    static constexpr const char* kBubbleArt = "bg_bubble.png";
    static constexpr const char* kBoxBubbleArt = "bg_boxBubble.png";
    static constexpr const char* kNextButtonArt = "btn_bubble.png";
    static constexpr const char* kBoxNextButtonArt = "btn_bubble2.png";
    static constexpr const char* kTitleFont = "ClarendonTextTF-Bold";

    // The controller, made on first use; every call also unhides its view.
    static std::shared_ptr<TutorialConversationController> getInstance();
    static std::shared_ptr<TutorialConversationController> getInstanceIfMade();

    TutorialConversationController();

    // Shows a step's bubble dictionary (tutorialStep, title, description, characterModeThinking,
    // isCharacterHidden, isSkipMode, isBoxBubble). The caller adds the view to a layer.
    void showCharacterConversionWithData(const Value& data);
    void removeSelfFromSuperView();
    void nextButtonTouched();
    void skipButtonTouched();
    // Portrait only (orientation value 1).
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override { return orientation == 1; }

    // Outlets.
    std::shared_ptr<Label> titleLabel, textLabel;
    std::shared_ptr<ImageView> leftCharacter, bubbleImg;
    std::shared_ptr<Button> nextButton;
    std::shared_ptr<View> toolTipView, skipView;
    Value dataDic;

    // The guide's picture and the bubble's picture shown (for the script player and tests).
    const std::string& characterArt() const { return m_characterArt; }
    const std::string& bubbleArt() const { return m_bubbleArt; }

private:
    bool reloadLayout();

    std::string m_characterArt;
    std::string m_bubbleArt;
};

} // namespace tessaly
