/*
 * Checks the avatar that getProfilePicture builds inside a container view: its size, its layers
 * from the photo up to the border, and the network badges on it. Each case makes a person, has the
 * avatar built and reads it back through view tags and accessibility identifiers. The size comes
 * either from the installed device and the container's frame or from the flag passed in, and the
 * other measures go with it. Whether a badge appears depends on the person's networks and on the
 * fixture's icon rules.
 */
#include "SocialFixture.h"
#include "foundation/DeviceInfo.h"
#include "ui/ImageView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessaly::test {
namespace {

using SocialUserAvatarTests = SocialFixture;

// Gives "(none)" for a null pointer, for a view that is no image view and for one without an
// image, so a comparison fails with a readable text instead of crashing.
std::string pictureOf(const View* view)
{
    auto* image = dynamic_cast<const ImageView*>(view);
    return image && image->image() ? image->image()->name() : std::string("(none)");
}

// Badges: picture name -> origin.
std::map<std::string, Point> badgesOf(const View& avatar)
{
    // Children without an identifier are passed over; that keeps the photo and the border out of
    // the map.
    std::map<std::string, Point> out;
    for (const auto& child : avatar.subviews())
        if (!child->accessibilityIdentifier().empty())
            out[child->accessibilityIdentifier()] = child->frame().origin;
    return out;
}

// On a phone the larger avatar goes where its frame holds it; a row laid out in the iPad's points
// (the social popup's lists, whose 76-point photo frame stands beside the name) takes the iPad's,
// which stays inside the frame and clear of the name.
TEST_F(SocialUserAvatarTests, OnAPhoneTheAvatarFitsItsFrame)
{
    DeviceInfo::Options phone;
    phone.screen = ScreenKind::RetinaPhone;
    // install hands back the device info it replaces. The last line of the test puts that back, so
    // the phone does not leak into other tests.
    auto previous = DeviceInfo::install(std::make_shared<DeviceInfo>(phone));
    // A frame of 100 holds the phone's 90-point avatar; a frame of 76 does not, so the 64-point
    // one is used.
    const std::pair<double, double> cases[] = { { 76, 64 }, { 100, 90 } };
    for (const auto& [frame, size] : cases) {
        SCOPED_TRACE(frame);
        auto container = std::make_shared<View>(Rect(8, 12, frame, frame));
        SocialUser::initWithBaseUser(gameUser("1", "iphone", "5"))->getProfilePicture(container);
        ASSERT_EQ(container->subviews().size(), 1u);
        // The avatar sits at the container's own origin: the container's offset of 8 and 12 does
        // not enter its frame.
        EXPECT_EQ(container->subviews().front()->frame(), Rect(0, 0, size, size));
    }
    DeviceInfo::install(previous);
}

TEST_F(SocialUserAvatarTests, TheAvatarIsFramedPicturedAndBadgedForTheDevice)
{
    struct Device {
        bool pad;
        double size, inset, badge, x, y;
        const char* border;
        const char* selected;
    };
    // Each row is one set of measures that belong together: the avatar's size, the photo's inset,
    // the badge's size and the first badge's origin.
    const Device devices[] = {
        { true, 64, 3, 15, 50, 45, "icon_border.png", "icon_border_selected.png" },
        { false, 90, 6, 20, 70, 65, "icon_border_iphone.png", "icon_border_selected_iphone.png" },
    };
    struct Person {
        const char* name;
        std::shared_ptr<BaseUserVO> user;
        std::int32_t avatar;
        bool facebookIcon, gameCenterIcon;
        const char* picture;
        int badges; // 0 none, 1 Facebook only, 2 Facebook with Game Center above it
    };
    // The first two people carry no badge although both icons are allowed, because their only
    // identity is "iphone". The last one has a Game Center identity, but the rule alone keeps its
    // badge away.
    const Person people[] = {
        { "built-in avatar 3", gameUser("1", "iphone", "5"), 3, true, true, "avatar64x64_3.png", 0 },
        { "no avatar", gameUser("2", "iphone", "6"), 0, true, true, "default_user.png", 0 },
        { "Facebook and Game Center", gameUser("3", "fbm", "7", Value::array({ mapping("gamecenter", "G") })), 0, true,
            true, "default_user.png", 2 },
        { "the Game Center icon not allowed", gameUser("4", "fbm", "8", Value::array({ mapping("gamecenter", "H") })),
            0, true, false, "default_user.png", 1 },
    };
    for (const Device& d : devices)
        for (const Person& p : people) {
            SCOPED_TRACE(std::string(p.name) + (d.pad ? " on the iPad" : " on a phone"));
            // The user records are shared by both device passes and the rules by all cases, so
            // both are set afresh each time.
            p.user->profile_pic_id = p.avatar;
            rules->isFacebookIconAllowed = p.facebookIcon;
            rules->isGameCenterIconAllowed = p.gameCenterIcon;
            auto container = std::make_shared<View>(Rect(0, 0, 100, 100));
            container->addSubview(std::make_shared<View>(Rect(0, 0, 1, 1))); // an old avatar goes
            SocialUser::initWithBaseUser(p.user)->getProfilePicture(container, d.pad);
            ASSERT_EQ(container->subviews().size(), 1u);
            const View& avatar = *container->subviews().front();
            EXPECT_EQ(avatar.frame(), Rect(0, 0, d.size, d.size));
            // Colour parts are fractions from 0 to 1; scaling and rounding lets them be compared
            // as whole numbers without floating-point noise.
            EXPECT_EQ(std::lround(avatar.backgroundColor().red * 255), 217);
            EXPECT_EQ(std::lround(avatar.backgroundColor().green * 255), 190);
            EXPECT_EQ(std::lround(avatar.backgroundColor().blue * 255), 154);
            auto* border = dynamic_cast<ImageView*>(container->viewWithTag(SocialUser::kBorderTag));
            ASSERT_NE(border, nullptr);
            EXPECT_EQ(pictureOf(border), d.border);
            ASSERT_NE(border->highlightedImage(), nullptr);
            EXPECT_EQ(border->highlightedImage()->name(), d.selected);
            View* photo = container->viewWithTag(SocialUser::kPhotoTag);
            ASSERT_NE(photo, nullptr);
            // The inset counts on both sides: 64 - 2 * 3 leaves a photo of 58 points, and 90 - 2 *
            // 6 one of 78.
            EXPECT_EQ(photo->frame(), Rect(d.inset, d.inset, d.size - 2 * d.inset, d.size - 2 * d.inset));
            EXPECT_EQ(pictureOf(photo), p.picture);
            // The photo lies under the border.
            EXPECT_EQ(avatar.subviews().at(0).get(), photo);
            EXPECT_EQ(avatar.subviews().at(1).get(), border);

            std::map<std::string, Point> expected;
            if (p.badges >= 1)
                expected["img_facebook.png"] = Point { d.x, d.y };
            // The second badge stands one badge height and 5 points higher: y is 45 - 20 = 25 on
            // the iPad and 65 - 25 = 40 on a phone.
            if (p.badges == 2)
                expected["img_gamecenter.png"] = Point { d.x, d.y - (d.badge + 5) };
            EXPECT_EQ(badgesOf(avatar), expected);
            for (const auto& child : avatar.subviews())
                if (!child->accessibilityIdentifier().empty()) {
                    EXPECT_EQ(child->frame().size, (Size { d.badge, d.badge }));
                }
        }
}

// A lone Game Center badge takes the first place at 50, 45; it is raised only when a Facebook
// badge is already there. With no photo fetched, the default picture shows.
TEST_F(SocialUserAvatarTests, ANetworkOnlyPersonIsBadgedByItsOwnNetwork)
{
    auto container = std::make_shared<View>(Rect(0, 0, 64, 64));
    SocialUser::initWithKIVuser(networkUser(KIV::kGameCenter, "G", "Li"))->getProfilePicture(container, true);
    ASSERT_EQ(container->subviews().size(), 1u);
    EXPECT_EQ(badgesOf(*container->subviews().front()),
        (std::map<std::string, Point> { { "img_gamecenter.png", Point { 50, 45 } } }));
    EXPECT_EQ(pictureOf(container->viewWithTag(SocialUser::kPhotoTag)), "default_user.png");
}

} // namespace
} // namespace tessaly::test
