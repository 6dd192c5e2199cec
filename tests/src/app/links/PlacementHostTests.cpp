/*
 * Checks the host through which the garden's edit mode opens popups and shares a finished wonder.
 * Popup requests travel from the host to the view manager; login state, picture upload and wall
 * post travel through the KIV facade to a fake provider that records its calls. The facade is
 * process-wide, so the sharing test removes it at both ends.
 */
#include "app/links/GamePlacementHost.h"
#include "garden/world/CompleteWonderPopUp.h"
#include "server/Logger/TraceLog.h"
#include "social/network/KIV.h"
#include "social/network/KIVBoard.h"
#include "social/network/fakes/FakeKIVProvider.h"
#include "src/shell/popups/PopupFixture.h"

#include "ui/Image.h"
#include "ui/Label.h"

namespace tessaly::test {
namespace {

// Adds nothing to PopupFixture; a class of its own gives these tests their own suite name.
class PlacementHostTest : public PopupFixture { };

// The edit mode opens the wonder popup through the host: it opens with its counts filled in, as
// the state machine's data says (one neighbour missing, one gold).
TEST_F(PlacementHostTest, TheWonderPopupOpensWithItsCountsFilledIn)
{
    GamePlacementHost host;
    // The values are texts, the counts included; "80" comes out on the label as "+80".
    host.showPopup(CompleteWonderPopUp::kClassName,
        Value::dictionary(
            { { "amount_reputation", "80" }, { "wonder_name", "Great Wall" }, { "tot_neighbors_needed", "1" },
                { "neighbors_remain", "1" }, { "wonder_build_cost", "1" }, { "image_name", "wonder_great_wall" } }));
    auto popup
        = std::dynamic_pointer_cast<CompleteWonderPopUp>(manager->getPopupIfOpen(CompleteWonderPopUp::kClassName));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->labelAmountOfReputationIncrease->text(), "+80");
    EXPECT_NE(popup->labelWonderPopupTitle->text().find("Great Wall"), std::string::npos);
    const std::string cost = popup->labelWonderBuildCost->text();
    // The size is tested first because size() - 2 would wrap around on a shorter text and substr()
    // would throw.
    EXPECT_TRUE(cost.size() > 2 && cost.substr(cost.size() - 2) == " 1") << cost;
}

// The wonder share reaches provider 1 through the social network facade: its login, the garden
// picture upload without caption, the post on its first board; the login popup's login tab.
TEST_F(PlacementHostTest, TheWonderShareGoesThroughTheSocialFacade)
{
    TraceLogInit(kTraceVerb, false, nullptr, 1, 1);
    // Drops a facade left by an earlier test, so the provider below is added to a fresh one.
    KIV::install(nullptr);
    auto facebook = std::make_shared<FakeKIVProvider>(KIV::kFacebook, "Facebook", 0xE89F);
    // Two boards, so that picking the first can be told from picking the last: the post must name
    // "wall".
    for (const char* id : { "wall", "page" }) {
        facebook->boards.push_back(std::make_shared<KIVBoard>());
        facebook->boards.back()->boardID = id;
        facebook->boards.back()->providerType = KIV::kFacebook;
    }
    // The factory hands out this one fake, which lets the test change its login state and read its
    // calls.
    KIV::sharedInstance().providerRegistry().add(KIV::kFacebook, [facebook] { return facebook; });
    GamePlacementHost host;
    EXPECT_FALSE(host.isSocialLoggedIn());
    facebook->loggedIn = true;
    EXPECT_TRUE(host.isSocialLoggedIn());

    // 3 by 2 pixels at 4 bytes make 24 bytes. The sides differ, so swapped width and height would
    // be noticed.
    host.setGardenPicture([] { return Image::fromPixels({ 3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 200) }); });
    host.uploadGardenPicture();
    host.postToFirstBoard({ "", "I built the Temple!", "http://store/app", "Tessaly", "http://cdn/thumb.png" });
    // Fixes the order, upload before post, and guards the two indexed reads below.
    ASSERT_EQ(facebook->operations(), (std::vector<std::string> { "uploadImage", "postToBoardWithPostInfo" }));
    const Value& upload = facebook->calls()[0].arguments;
    EXPECT_EQ(upload["width"].asInt(), 3);
    EXPECT_EQ(upload["height"].asInt(), 2);
    EXPECT_TRUE(upload["caption"].isNull());
    const Value& post = facebook->calls()[1].arguments["post"];
    EXPECT_EQ(post["board"]["boardID"].asString(), "wall");
    EXPECT_EQ(post["linkBody"].asString(), "I built the Temple!");
    EXPECT_EQ(post["linkURL"].asString(), "http://store/app");
    EXPECT_EQ(post["linkTitle"].asString(), "Tessaly");
    EXPECT_EQ(post["imageURL"].asString(), "http://cdn/thumb.png");

    // No picture to take: nothing is uploaded.
    facebook->clearCalls();
    // A source that returns a null image must lead to no provider call.
    host.setGardenPicture([] { return nullptr; });
    host.uploadGardenPicture();
    EXPECT_TRUE(facebook->calls().empty());

    host.showSocialLogin();
    auto login = std::dynamic_pointer_cast<ProbePanel>(manager->getPopupIfOpen("SocialPopUp"));
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->data["index"].asInt(), 4);
    EXPECT_TRUE(login->data["closePopup"].asBool());
    // Removes the facade with the fake in it, so later tests do not reach this provider.
    KIV::install(nullptr);
}

} // namespace
} // namespace tessaly::test
