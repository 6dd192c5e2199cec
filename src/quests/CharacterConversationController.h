#pragma once

#include "foundation/Value.h"
#include "quests/CharacterConversationControllerDelegate.h"
#include "ui/Geometry.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class Button;
class ImageView;
class Label;
class View;
class ViewManager;

// The overlay in which story characters speak, page by page, while their art slides in from the
// screen's edges. Quest mode: one character on the left, the quest's text cut at "###". Scene
// mode: the steps of a quest action's dialogue file, each naming its speaker, frame, side and
// mirroring. Closing slides the characters out, removes the view and then tells the delegate.
// One controller for the whole run; each dialogue reloads the layout, so it starts unmirrored.
class CharacterConversationController : public ViewController {
public:
    static constexpr const char* kClassName = "CharacterConversationController";
    static constexpr int kSceneIntroType = 0;
    static constexpr int kSceneOutroType = 1;
    static constexpr int kQuestIntroType = 10000;
    static constexpr int kQuestOutroType = 10001;
    // Data keys.
    static constexpr const char* kDescriptionKey = "description";
    static constexpr const char* kLeftCharacterKey = "LeftCharacter";
    static constexpr const char* kSlideAnimation = "TranslateUIImageView";
    static constexpr double kSlideSeconds = 1.0;

    // The controller; every call also un-hides its view.
    static std::shared_ptr<CharacterConversationController> getInstance();
    // The controller when one was made, without making one or showing its view.
    static std::shared_ptr<CharacterConversationController> getInstanceIfMade();

    // The dialogue plays its sounds through the view manager.
    explicit CharacterConversationController(std::weak_ptr<ViewManager> views);

    // A quest-mode dialogue: {"LeftCharacter", "description", "questObject"}. The caller adds the
    // view to the garden layer.
    void showNormalCharacterConversion(
        bool show, const Value& data, std::weak_ptr<CharacterConversationControllerDelegate> delegate, int type);
    // A scene-mode dialogue: {"actionObject"} (QuestPopupData::forAction); type 0 takes the
    // action's steps before the scene, any other its steps after. The caller adds the view to the
    // scene layer. A dialogue that cannot be shown (no action, no steps) tells the delegate at once.
    void showInterstitialCharacterConversion(
        bool show, const Value& data, std::weak_ptr<CharacterConversationControllerDelegate> delegate, int type);
    // Builds the pages and shows the first.
    void showCharacterConversionWithData(const Value& data);

    void nextButtonTouched();
    void doneButtonTouched();
    // The end of a slide: a slide-in shows the speech panel, the slide-out closes.
    void animationStopped();

    // The art file of a scene page's speaker and frame ("Zezadad_3.png", "Zezadad.png").
    static std::string artNameFor(const std::string& speaker, const std::string& frame);
    // A page's "flip" read as a boolean ("true", "yes", a non-zero digit).
    static bool flipIsTrue(const std::string& flip);
    // "~~" becomes a line break.
    static std::string pageText(const std::string& raw);
    // The name a speaker is shown under: the quest texts' "characters.<speaker>", or none when the
    // texts do not name it.
    static std::string speakerName(const std::string& speaker);

    // Outlets.
    std::shared_ptr<View> skipView;
    std::shared_ptr<Label> textLabel;
    // The speaker's name on a tag at the panel's edge on the speaker's side; hidden when unnamed.
    std::shared_ptr<Label> nameLabel;
    std::shared_ptr<ImageView> leftCharacter, rightCharacter, bubbleImg;
    std::shared_ptr<Button> nextButton, doneButton;
    std::shared_ptr<View> toolTipView;

    bool animFlag = false;
    bool isInterstitialMode = false;
    Value dataDic;
    std::vector<Value> splitedDescriptionArray;
    int count = 0; // the page shown
    int interstitialType = 0;
    int questType = 0;
    std::weak_ptr<CharacterConversationControllerDelegate> delegate;

    // The art file names shown on each side (empty for none), for the script player and tests.
    const std::string& leftArt() const { return m_leftArt; }
    const std::string& rightArt() const { return m_rightArt; }

private:
    bool reloadLayout();
    void playSound(const char* key) const;
    // Fills the pages and shows the first; false when there is nothing to show.
    bool showPages(const Value& data);
    void showPageText();
    void showSpeaker(const std::string& speaker, bool left);
    void setArt(const std::shared_ptr<ImageView>& character, std::string& shown, const std::string& fileName);
    // A slide of a character; `tellEnd` reports the end to animationStopped.
    void slide(const std::shared_ptr<ImageView>& character, Point to, bool tellEnd);

    std::weak_ptr<ViewManager> m_views;
    std::string m_leftArt, m_rightArt;
    std::uint64_t m_dialogue = 0; // counts the dialogues opened
    std::uint64_t m_slide = 0; // counts the slides started
    bool m_closing = false; // done was pressed
    bool m_told = false; // the delegate heard of this dialogue's end
};

} // namespace tessaly
