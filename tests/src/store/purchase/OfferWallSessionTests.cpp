// The store's free-gold tab in the whole client against the local server: the offer wall's
// offers, one completed by a finger, its gold paid once on the server and shown in the bars.
#include "support/GameSession.h"

#include "garden/hud/ISOTopHudController.h"
#include "server/player/UserModel.h"
#include "services/OfferWallClient.h"
#include "support/EditionCharacters.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

class OfferWallSession : public GameSessionFixture {
protected:
    void run(const std::string& script)
    {
        auto outcome = session().runScript(script);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }
    // The player's gold as the server keeps it (the record keeps most counts as text).
    std::int64_t serverGold()
    {
        auto state = server().playerState();
        if (!state)
            return -1;
        const auto& cash = (*state)["user"]["real_cash"];
        return cash.is_string() ? std::stoll(cash.get<std::string>()) : cash.get<std::int64_t>();
    }
};

TEST_F(OfferWallSession, AnOfferCompletedOnTheWallPaysItsGoldOnceAndTheBarsShowIt)
{
    run("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n"
        "tap id:topHud.goldButton\nadvance 1\ntap id:store.tab.freeButton\n"
        "wait view id:offerWall.complete-wall_survey within 10\nadvance 0.5\n");
    EXPECT_EQ(OfferWallClient::sharedClient().offersShown(), 3);
    const std::int64_t before = UserModel::shared()->realCash();
    ASSERT_EQ(serverGold(), before);
    run("tap id:offerWall.complete-wall_survey\nadvance 2\n");
    EXPECT_EQ(UserModel::shared()->realCash(), before + 5);
    EXPECT_EQ(ISOTopHudController::sharedInstance()->goldText->text(), std::to_string(before + 5));
    EXPECT_EQ(serverGold(), before + 5);
    // Completed, the offer's button takes no second finger; asked again, the store pays nothing.
    auto* done = dynamic_cast<Button*>(OfferWallClient::sharedClient().sharedView()->viewWithAccessibilityIdentifier(
        "offerWall.complete-wall_survey"));
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->isEnabled());
    OfferWallClient::sharedClient().completeOffer("wall_survey");
    run("advance 2\n");
    EXPECT_EQ(serverGold(), before + 5);
    EXPECT_EQ(UserModel::shared()->realCash(), before + 5);
}

// The free-gold tab reads in the edition's texts: each offer's title, its reward and its button.
struct WallEdition {
    const char* edition;
    std::vector<std::string> shown;
};

void PrintTo(const WallEdition& c, std::ostream* os)
{
    *os << c.edition;
}

class OfferWallEdition : public OfferWallSession, public ::testing::WithParamInterface<WallEdition> {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.edition = GetParam().edition;
        return options;
    }
};

TEST_P(OfferWallEdition, EveryOfferReadsInTheEditionsCharacters)
{
    const WallEdition& c = GetParam();
    run("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n"
        "tap id:topHud.goldButton\nadvance 1\ntap id:store.tab.freeButton\n"
        "wait view id:offerWall.complete-wall_app within 10\nadvance 0.5\n");
    std::vector<std::string> shown;
    const std::function<void(const View&)> collect = [&](const View& view) {
        if (const auto* button = dynamic_cast<const Button*>(&view)) {
            shown.push_back(button->currentTitle());
            return;
        }
        if (const auto* label = dynamic_cast<const Label*>(&view))
            shown.push_back(label->text());
        for (const auto& sub : view.subviews())
            collect(*sub);
    };
    collect(*OfferWallClient::sharedClient().sharedView());
    EXPECT_EQ(shown, c.shown);
    for (const std::string& text : shown)
        EXPECT_EQ(EditionCharacters::foreignIn(c.edition, text), "") << text;
}

INSTANTIATE_TEST_SUITE_P(Editions, OfferWallEdition,
    ::testing::Values(WallEdition { "zh_cn",
                          { "完成一份问卷调查", "+5 金币", "完成", "观看一段视频", "+2 金币", "完成", "试玩一款新游戏",
                              "+10 金币", "完成" } },
        WallEdition { "zh_tw",
            { "完成一份問卷調查", "+5 金幣", "完成", "觀看一段影片", "+2 金幣", "完成", "試玩一款新遊戲", "+10 金幣",
                "完成" } }));

// On a phone the free-gold tab covers the whole screen with the wall, in the window's own points
// (the panel under it is the 1152-point screen scaled down): every offer's button lies whole on
// the screen and takes a finger; the store keeps its tab under it, and the cover's close button
// leads back to it.
class PhoneOfferWallSession : public OfferWallSession, public ::testing::WithParamInterface<const char*> {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.device = GetParam();
        options.edition = "zh_cn";
        return options;
    }
};

TEST_P(PhoneOfferWallSession, TheWallCoversTheScreenAndLeadsBackToTheStore)
{
    run("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n"
        "tap id:topHud.goldButton\nadvance 1\ntap id:store.tab.freeButton\n"
        "wait view id:offerWall.complete-wall_survey within 10\nadvance 0.5\n");
    const auto& wall = OfferWallClient::sharedClient().sharedView();
    ASSERT_NE(wall, nullptr);
    View* cover = wall->superview();
    ASSERT_NE(cover, nullptr);
    const View* window = cover;
    while (window->superview())
        window = window->superview();
    EXPECT_EQ(cover->convertRectTo(cover->bounds(), nullptr), window->bounds());
    const Rect wallShown = wall->convertRectTo(wall->bounds(), nullptr);
    EXPECT_GE(wallShown.size.width, window->bounds().size.width - 0.5);
    EXPECT_GE(wallShown.maxY(), window->bounds().size.height - 0.5);
    for (const auto& row : wall->subviews()) {
        const Rect shown = row->convertRectTo(row->bounds(), nullptr);
        EXPECT_TRUE(window->bounds().contains(shown.origin)
            && window->bounds().contains({ shown.maxX() - 0.5, shown.maxY() - 0.5 }))
            << row->accessibilityIdentifier() << " is not whole on the screen";
    }
    auto* heading = dynamic_cast<Label*>(cover->viewWithAccessibilityIdentifier("store.freeGoldTitle"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), "免费金币");
    run("tap id:offerWall.complete-wall_survey\nadvance 2\ntap id:store.freeGoldClose\nadvance 0.5\n");
    EXPECT_EQ(wall->superview(), nullptr);
    EXPECT_EQ(cover->superview(), nullptr);
    run("expect view id:store.tab.goldButton\ntap id:closeButton\nadvance 1\nexpect no-view id:MonetizationView\n");
}

INSTANTIATE_TEST_SUITE_P(Phones, PhoneOfferWallSession, ::testing::Values("phone1x", "phone"),
    [](const auto& info) { return std::string(info.param) == "phone1x" ? "phone" : "retinaPhone"; });

} // namespace
} // namespace tessaly::test
