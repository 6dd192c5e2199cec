#include "QuestPopupFixture.h"

#include "quests/ActionObject.h"
#include "quests/QuestPopupData.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"

#include <filesystem>
#include <fstream>

namespace tessaly::test {
namespace {

using Dialogue = CharacterConversationController;

// Hears each closing with its data and type.
class RecordingDialogueDelegate : public CharacterConversationControllerDelegate {
public:
    void viewClosed(const Value& data, int type) override { closings.push_back({ data, type }); }
    std::vector<std::pair<Value, int>> closings;
};

Value page(const char* speaker, const char* side, const char* text, const char* flip = "false", const char* frame = "1")
{
    return Value::dictionary({ { "next_step_delay", "0" }, { "char_by_name", speaker }, { "exit_after", "0" },
        { "flip", flip }, { "frame", frame }, { "side", side }, { "text", text } });
}

class CharacterConversationTests : public QuestPopupFixture {
protected:
    std::shared_ptr<Dialogue> dialogue() { return Dialogue::getInstance(); }

    // A scene dialogue of these pages before (type 0) or after the scene, on the scene layer.
    std::shared_ptr<Dialogue> openScene(std::vector<Value> pages, int type = Dialogue::kSceneIntroType)
    {
        action = std::make_shared<ActionObject>();
        (type == Dialogue::kSceneIntroType ? action->introInterstitialsArray : action->outroInterstitialsArray)
            = Value::array(std::move(pages));
        data = QuestPopupData::forAction(action);
        auto d = dialogue();
        d->showInterstitialCharacterConversion(true, data, delegate, type);
        views()->hogLayer()->addSubview(d->view());
        return d;
    }
    std::shared_ptr<Dialogue> openQuest(const std::string& text, int type = Dialogue::kQuestIntroType)
    {
        data
            = Value::dictionary({ { Dialogue::kLeftCharacterKey, "shopkeeper" }, { Dialogue::kDescriptionKey, text } });
        auto d = dialogue();
        d->showNormalCharacterConversion(true, data, delegate, type);
        views()->isoLayer()->addSubview(d->view());
        return d;
    }
    // Lets the running slides end.
    void slideOver() { advance(Dialogue::kSlideSeconds + 0.05); }
    static bool shown(const std::shared_ptr<View>& view) { return view && !view->isHidden(); }
    static bool mirrored(const std::shared_ptr<ImageView>& view) { return view->transform().a < 0; }

    std::shared_ptr<RecordingDialogueDelegate> delegate = std::make_shared<RecordingDialogueDelegate>();
    std::shared_ptr<ActionObject> action;
    Value data;
};

// A quest's text is cut at "###"; the next button leads to the last page, where done replaces it;
// "~~" breaks the line.
TEST_F(CharacterConversationTests, AQuestTextIsCutIntoPagesWithNextUntilTheLastOne)
{
    struct Case {
        std::string text;
        std::vector<std::string> pages;
    };
    const Case cases[] = {
        { "a###b###c", { "a", "b", "c" } },
        { "掌櫃說茶館裡丟了東西。", { "掌櫃說茶館裡丟了東西。" } },
        { "花園需要一點光亮。~~去商店看看吧！###好", { "花園需要一點光亮。\n去商店看看吧！", "好" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = openQuest(c.text);
        ASSERT_EQ(d->splitedDescriptionArray.size(), c.pages.size());
        for (std::size_t i = 0; i < c.pages.size(); ++i) {
            EXPECT_EQ(d->textLabel->text(), c.pages[i]);
            const bool last = i + 1 == c.pages.size();
            EXPECT_EQ(shown(d->nextButton), !last);
            EXPECT_EQ(shown(d->doneButton), last);
            d->nextButtonTouched();
        }
        EXPECT_EQ(d->count, int(c.pages.size()) - 1);
    }
}

// Quest mode: the one character slides in on the left from (0, 568) to (180, 568); the panel
// shows when it stands; no opening sound, a click per page and at the end.
TEST_F(CharacterConversationTests, AQuestDialogueSlidesItsCharacterInOnTheLeftWithoutTheOpeningSound)
{
    auto d = openQuest("a###b");
    EXPECT_FALSE(shown(d->skipView));
    EXPECT_FALSE(shown(d->toolTipView));
    EXPECT_FALSE(shown(d->rightCharacter));
    EXPECT_EQ(d->leftArt(), "shopkeeper.png");
    ASSERT_NE(d->nameLabel, nullptr);
    EXPECT_FALSE(shown(d->nameLabel)) << "a speaker the texts do not name has no name tag";
    EXPECT_EQ(d->leftCharacter->center(), (Point { 180, 568 }));
    EXPECT_EQ(d->leftCharacter->layer().presentationState().position.x, 0);
    slideOver();
    EXPECT_TRUE(shown(d->toolTipView));
    EXPECT_EQ(d->toolTipView->center(), (Point { 536, 414 }));
    EXPECT_TRUE(sounds.empty());
    d->nextButtonTouched();
    d->doneButtonTouched();
    EXPECT_EQ(sounds, (std::vector<std::string> { "ButtonClickYes", "ButtonClickYes" }));
}

// Scene mode: a left speaker slides from (0, 439) to (180, 439), a right one from the screen's
// edge to 880 on the iPad and 1000 elsewhere; the opening plays "SpeechBubbleOpen".
TEST_F(CharacterConversationTests, SceneSpeakersSlideInFromTheirEdgeToTheirPlacePerDevice)
{
    struct Case {
        bool pad;
        const char* side;
        double from, to;
    };
    for (const Case& c : { Case { true, "left", 0, 180 }, Case { true, "right", 1024, 880 },
             Case { false, "left", 0, 180 }, Case { false, "right", 1152, 1000 } }) {
        SCOPED_TRACE(std::string(c.side) + (c.pad ? " iPad" : " phone"));
        ProgramSettings::setIsPadDevice(c.pad);
        makeViews();
        QuestSession::release(questSession().objects().conversation);
        sounds.clear();
        auto d = openScene({ page("guide", c.side, "你好") });
        const auto& speaker = std::string(c.side) == "left" ? d->leftCharacter : d->rightCharacter;
        EXPECT_TRUE(shown(d->skipView));
        EXPECT_TRUE(shown(speaker));
        EXPECT_EQ(d->view()->frame().size.width, c.pad ? 1024 : 1152);
        EXPECT_EQ(speaker->layer().presentationState().position.x, c.from);
        EXPECT_EQ(speaker->center(), (Point { c.to, 439 }));
        EXPECT_EQ(sounds, (std::vector<std::string> { "SpeechBubbleOpen" }));
        EXPECT_TRUE(d->animFlag);
        slideOver();
        EXPECT_FALSE(d->animFlag);
        EXPECT_TRUE(shown(d->toolTipView));
        EXPECT_EQ(d->toolTipView->center(), (Point { 536, 284 }));
    }
}

// The speaker "Zudazove" wears the art of "Zezadad"; a frame of its own is used when the
// application carries it, else the plain picture.
TEST_F(CharacterConversationTests, TheArtFollowsTheSpeakerAliasAndFallsBackToThePlainPicture)
{
    EXPECT_EQ(Dialogue::artNameFor("Zudazove", "3"), "Zezadad_3.png");
    EXPECT_EQ(Dialogue::artNameFor("Zudazove", "4"), "Zezadad.png");
    EXPECT_EQ(Dialogue::artNameFor("Zezadad", "3"), "Zezadad_3.png");
    EXPECT_EQ(Dialogue::artNameFor("shopkeeper", "1"), "shopkeeper.png");
    auto d = openScene({ page("Zudazove", "left", "歡迎", "false", "3"), page("nobody", "right", "？") });
    EXPECT_EQ(d->leftArt(), "Zezadad_3.png");
    EXPECT_NE(d->leftCharacter->image(), nullptr);
    slideOver();
    d->nextButtonTouched();
    // Missing art leaves the character without a picture; the dialogue goes on.
    EXPECT_EQ(d->rightArt(), "");
    EXPECT_EQ(d->rightCharacter->image(), nullptr);
    EXPECT_TRUE(shown(d->doneButton));
}

// "flip" is read as a boolean: true, 1 and yes mirror the speaker; false, 0 and nothing do not.
TEST_F(CharacterConversationTests, FlipMirrorsTheSpeakerWhenItReadsTrue)
{
    const std::pair<const char*, bool> cases[] = { { "true", true }, { "1", true }, { "yes", true }, { "YES", true },
        { "7", true }, { "false", false }, { "0", false }, { "", false }, { "no", false } };
    for (const auto& [flip, expected] : cases) {
        SCOPED_TRACE(flip);
        EXPECT_EQ(Dialogue::flipIsTrue(flip), expected);
        auto d = openScene({ page("guide", "left", "x", flip) });
        EXPECT_EQ(mirrored(d->leftCharacter), expected);
    }
}

// A right-hand page mirrors the bubble; the next page starts from an unmirrored one. The same
// left speaker twice slides once; a first right-hand speaker mid-dialogue slides in while the
// left one stays.
TEST_F(CharacterConversationTests, PagesMirrorTheBubbleForTheRightAndSlideOnlySpeakersNotInPlace)
{
    auto d = openScene({ page("shopkeeper", "left", "一"), page("shopkeeper", "left", "二"),
        page("guide", "right", "三"), page("shopkeeper", "left", "四") });
    EXPECT_FALSE(mirrored(d->bubbleImg));
    slideOver();
    d->nextButtonTouched();
    EXPECT_FALSE(d->animFlag) << "the left speaker stands already";
    EXPECT_TRUE(shown(d->toolTipView));
    EXPECT_EQ(d->textLabel->text(), "二");
    d->nextButtonTouched();
    EXPECT_TRUE(d->animFlag);
    EXPECT_TRUE(mirrored(d->bubbleImg));
    EXPECT_EQ(d->rightCharacter->center(), (Point { 880, 439 }));
    EXPECT_EQ(d->leftCharacter->center(), (Point { 180, 439 }));
    slideOver();
    d->nextButtonTouched();
    EXPECT_FALSE(mirrored(d->bubbleImg));
    EXPECT_FALSE(d->animFlag);
    EXPECT_EQ(d->rightCharacter->center(), (Point { 880, 439 })) << "both stand together";
    EXPECT_TRUE(shown(d->doneButton));
    EXPECT_FALSE(shown(d->nextButton));
}

// The delegate hears once, after the slide-out, with the data and the type it was opened with;
// a second done changes nothing.
TEST_F(CharacterConversationTests, TheDelegateHearsOnceAfterTheSlideOutWithDataAndType)
{
    for (int type : { 0, 1, 10000, 10001 }) {
        SCOPED_TRACE(type);
        delegate->closings.clear();
        auto d = type < 10000 ? openScene({ page("guide", "left", "x"), page("shopkeeper", "right", "y") }, type)
                              : openQuest("x", type);
        slideOver();
        if (type < 10000) {
            d->nextButtonTouched();
            slideOver();
        }
        d->doneButtonTouched();
        d->doneButtonTouched();
        EXPECT_FALSE(shown(d->toolTipView));
        EXPECT_TRUE(delegate->closings.empty()) << "not before the slide-out ends";
        slideOver();
        ASSERT_EQ(delegate->closings.size(), 1u);
        EXPECT_EQ(delegate->closings[0].second, type);
        EXPECT_EQ(delegate->closings[0].first.describe(), data.describe());
        EXPECT_EQ(d->view()->superview(), nullptr);
        EXPECT_EQ(d->leftCharacter->center().x, 0);
        advance(5);
        EXPECT_EQ(delegate->closings.size(), 1u);
    }
}

// A scene dialogue with nothing to say tells its delegate at once and stays out of sight.
TEST_F(CharacterConversationTests, ASceneDialogueWithoutPagesClosesAtOnce)
{
    auto d = openScene({}, Dialogue::kSceneOutroType);
    ASSERT_EQ(delegate->closings.size(), 1u);
    EXPECT_EQ(delegate->closings[0].second, Dialogue::kSceneOutroType);
    EXPECT_TRUE(d->view()->isHidden());
    // The same for data without an action.
    delegate->closings.clear();
    dialogue()->showInterstitialCharacterConversion(true, Value::dictionary(), delegate, Dialogue::kSceneIntroType);
    ASSERT_EQ(delegate->closings.size(), 1u);
    // The next dialogue shows again.
    auto next = openScene({ page("guide", "left", "x") });
    EXPECT_FALSE(next->view()->isHidden());
}

// Opening a new dialogue over an open one starts over: the old delegate is not told, and the old
// slide's end does not reach the new dialogue.
TEST_F(CharacterConversationTests, ReopeningStartsOverWithoutTellingTheOldDelegate)
{
    auto first = delegate;
    openQuest("a");
    slideOver();
    dialogue()->doneButtonTouched();
    delegate = std::make_shared<RecordingDialogueDelegate>();
    auto d = openScene({ page("guide", "left", "x") });
    slideOver();
    EXPECT_TRUE(first->closings.empty());
    EXPECT_TRUE(d->isInterstitialMode);
    EXPECT_TRUE(shown(d->toolTipView));
    EXPECT_NE(d->view()->superview(), nullptr);
}

} // namespace
} // namespace tessaly::test
