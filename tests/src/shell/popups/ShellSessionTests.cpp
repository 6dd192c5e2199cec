// The shell's objects of a game answer from the innermost session holding each: a session holding
// only some of them leaves the rest to the sessions outside it, and as it ends the outer ones
// answer again.
#include "PopupFixture.h"

#include "shell/IMainViewController.h"
#include "shell/IQuestArrows.h"
#include "shell/ISceneSelectPage.h"
#include "shell/ShellSession.h"

namespace tessaly::test {
namespace {

struct Main : IMainViewController {
    bool isTutorialMode() const override { return false; }
    bool isViewLoaded() const override { return false; }
    std::shared_ptr<View> view() override { return nullptr; }
};

struct Arrows : IQuestArrows {
    bool neighbourTabArrowWanted() const override { return false; }
    void setNeighbourTabArrowWanted(bool) override { }
    void animateArrowBy(Point, int, int, View*, int) override { }
};

using ShellSessionTest = PopupFixture;

TEST_F(ShellSessionTest, EachObjectAnswersFromTheInnermostSessionHoldingIt)
{
    // The fixture's session holds its view manager only.
    ASSERT_EQ(ViewManager::sharedInstance(), manager);
    const auto outsideMain = IMainViewController::shared();
    auto main = std::make_shared<Main>();
    auto arrows = std::make_shared<Arrows>();
    int offerPages = 0;
    auto maker = [&offerPages](const Rect&, std::shared_ptr<StoryVO>, std::shared_ptr<CrystalStoryVO>) {
        ++offerPages;
        return std::shared_ptr<ISceneSelectPage>();
    };
    {
        ShellSession game({ .mainViewController = main,
            .questArrows = std::weak_ptr<IQuestArrows>(arrows),
            .offerPageMaker = maker });
        EXPECT_EQ(ViewManager::sharedInstance(), manager) << "the view manager is left to the outer session";
        EXPECT_EQ(IMainViewController::shared(), main);
        EXPECT_EQ(IQuestArrows::installed(), arrows);
        ISceneSelectPage::makeOfferPage(Rect {}, nullptr, nullptr);
        EXPECT_EQ(offerPages, 1);
        {
            // Arrows held as none: nothing is pointed at while this session is open.
            auto views = std::make_shared<ViewManager>();
            ShellSession inner({ .viewManager = views, .questArrows = std::weak_ptr<IQuestArrows>() });
            EXPECT_EQ(ViewManager::sharedInstance(), views);
            EXPECT_EQ(IMainViewController::shared(), main);
            EXPECT_EQ(IQuestArrows::installed(), nullptr);
        }
        EXPECT_EQ(ViewManager::sharedInstance(), manager);
        EXPECT_EQ(IQuestArrows::installed(), arrows);
        // The arrows are held weakly: they go with the quest icons that own them.
        arrows.reset();
        EXPECT_EQ(IQuestArrows::installed(), nullptr);
    }
    EXPECT_EQ(IMainViewController::shared(), outsideMain);
    EXPECT_EQ(ISceneSelectPage::makeOfferPage(Rect {}, nullptr, nullptr), nullptr);
    EXPECT_EQ(offerPages, 1) << "the ended session's maker is not asked";
}

} // namespace
} // namespace tessaly::test
