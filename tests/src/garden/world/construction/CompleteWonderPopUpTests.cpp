/*
 * Checks the popup for completing a wonder at two levels. The text tests call compose and fill
 * directly with a lookup written in the test, so the expected strings can be worked out from the
 * test alone. The last test builds the popup from the same dictionary, refreshes its labels and
 * presses its buttons, counting the notifications that come out. The language folder is state
 * shared by the whole process, so the test that changes it also puts it back.
 */
#include "ConstructionFixture.h"
#include "foundation/NotificationCenter.h"
#include "garden/world/CompleteWonderPopUp.h"
#include "garden/world/ModeManager.h"
#include "server/ProgramRegion.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

Value wonderData()
{
    return Value::dictionary(
        { { "amount_reputation", "100" }, { "wonder_name", "Great Wall" }, { "tot_neighbors_needed", "3" },
            { "neighbors_remain", "2" }, { "wonder_build_cost", "2" }, { "image_name", "wonder_wall" } });
}

TEST(CompleteWonderTextsTests, TheTextsAreBuiltFromTheDataAndThePanelTexts)
{
    // Keys 4 and 6 return templates with markers and the others return their own number, so an
    // expected string shows which key went where: "t2 3 t3 Great Wall." is text 2, the neighbours
    // needed, text 3 and the name.
    const auto texts = CompleteWonderPopUp::compose(wonderData(), [](int key) {
        switch (key) {
        case 4: return std::string("Ask %@ more neighbours");
        case 6: return std::string("Build %@ now for %@ gold");
        default: return "t" + std::to_string(key);
        }
    });
    // The table holds references into texts, which therefore has to outlive the loop below.
    const struct {
        const std::string& got;
        const char* expected;
    } cases[] = {
        { texts.reputationString, "+100" },
        { texts.wonderTitle, "t1 Great Wall!" },
        { texts.neighborsInfo, "t2 3 t3 Great Wall." },
        { texts.neighborsRemain, "Ask 2 more neighbours" },
        { texts.buildCost, "t5 2" },
        { texts.instantBuildText, "Build Great Wall now for 2 gold" },
        { texts.buildInstantly, "t7" },
        { texts.getNeighbors, "t8" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

// The sentences put together from the edition's texts and the wonder's name close with the
// edition's stops: a Chinese name is never followed by a Latin "!" or ".".
TEST(CompleteWonderTextsTests, TheSentencesCloseWithTheEditionsStops)
{
    const std::string before = ProgramRegion::languageFolder();
    struct Case {
        const char* folder;
        const char* title;
        const char* neighbours;
    };
    const Case cases[] = {
        { "zh_cn/", "建成 长城！", "需要 3 位邻居帮忙建造 长城。" },
        { "zh_tw/", "建成 长城！", "需要 3 位邻居帮忙建造 长城。" },
        { "en_us/", "建成 长城!", "需要 3 位邻居帮忙建造 长城." },
    };
    Value data = wonderData();
    data.set("wonder_name", "长城");
    for (const Case& c : cases) {
        ProgramRegion::setLanguageFolder(c.folder);
        const auto texts = CompleteWonderPopUp::compose(data, [](int key) {
            switch (key) {
            case 1: return std::string("建成");
            case 2: return std::string("需要");
            case 3: return std::string("位邻居帮忙建造");
            default: return std::string();
            }
        });
        // EXPECT rather than ASSERT: an early return on a mismatch would skip the line that
        // restores the language folder for later tests.
        EXPECT_EQ(texts.wonderTitle, c.title) << c.folder;
        EXPECT_EQ(texts.neighborsInfo, c.neighbours) << c.folder;
    }
    ProgramRegion::setLanguageFolder(before);
}

TEST(CompleteWonderTextsTests, FillTakesArgumentsInTurnAndLeavesTheRest)
{
    EXPECT_EQ(CompleteWonderPopUp::fill("%d of %@", { "1", "2" }), "1 of 2");
    EXPECT_EQ(CompleteWonderPopUp::fill("none", { "1" }), "none");
    // The first marker takes the argument "%@"; the second finds no argument left and stays as
    // written.
    EXPECT_EQ(CompleteWonderPopUp::fill("%@ %@", { "%@" }), "%@ %@") << "an argument is never read as a marker";
}

class CompleteWonderPopUpTests : public ConstructionFixture { };

TEST_F(CompleteWonderPopUpTests, ItOpensFromItsLayoutAndItsButtonsCloseIt)
{
    auto popup = std::make_shared<CompleteWonderPopUp>();
    ASSERT_TRUE(popup->initWithDict(wonderData()));
    popup->updateUI();
    EXPECT_EQ(popup->labelAmountOfReputationIncrease->text(), "+100");
    EXPECT_EQ(popup->imageName, "wonder_wall");
    int instant = 0;
    auto token = NotificationCenter::defaultCenter().observe(
        ModeManager::kMuseumInstantFinishWonder, nullptr, [&](const Notification&) { ++instant; });
    int closed = 0;
    auto closing = NotificationCenter::defaultCenter().observe(
        BasePanel::kPopupClosed, nullptr, [&](const Notification&) { ++closed; });
    // Building at once posts the finish request and closes the popup, so both counters reach 1;
    // the close button then adds a closing without a second request.
    popup->buttonBuildInstantly->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(instant, 1);
    EXPECT_EQ(closed, 1);
    popup->buttonClosePopup->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(instant, 1);
}

} // namespace
} // namespace tessaly::test
