/*
 * Draws the small pictures shown around a player's avatar and the gifts, and adds them to the
 * content together with two player files. Each drawing method paints on a new PngCanvas from back
 * to front, since later shapes cover earlier ones, and returns the PNG bytes. addTo sorts the
 * results: interface pictures go into the bundle folder, while gift pictures become assets under
 * their bare names. It stops at the first failure.
 */
#include "DemoSocialPictures.h"

#include "ContentLayout.h"
#include "PngCanvas.h"

#include <utility>
#include <vector>

namespace tessaly::content {

namespace {

constexpr Rgba kFrame { 150, 105, 60 };
constexpr Rgba kFrameSelected { 250, 200, 60 };

// A face on a coloured ground: the built-in avatars differ by ground and hair.
void face(PngCanvas& canvas, Rgba ground, Rgba hair)
{
    // The ground covers the whole 64 by 64 area, so it has to come first; both callers pass a
    // canvas of that size.
    canvas.fillRect(0, 0, 64, 64, ground);
    // The shoulders are centred on the bottom edge, so only their upper half, from y 48 down,
    // lands on the canvas.
    canvas.fillEllipse(32, 64, 24, 16, Rgba { 70, 90, 140 });
    canvas.fillEllipse(32, 30, 15, 17, Rgba { 245, 210, 175 });
    // The hair reaches from y 9 to 25 and the head starts at y 13, so the hair must follow the
    // head to cover its top.
    canvas.fillEllipse(32, 17, 16, 8, hair);
    canvas.fillEllipse(26, 31, 2, 2, Rgba { 40, 30, 30 });
    canvas.fillEllipse(38, 31, 2, 2, Rgba { 40, 30, 30 });
    canvas.fillRect(28, 39, 8, 2, Rgba { 190, 90, 90 });
}

} // namespace

std::string DemoSocialPictures::border(bool selected, int size)
{
    PngCanvas canvas(size, size);
    // The bar width scales with the picture: 64 gives 4 pixels and 90 gives 5, as the division
    // drops the fraction. A size below 16 would give bars of width 0.
    const int width = size / 16;
    const Rgba colour = selected ? kFrameSelected : kFrame;
    canvas.fillRect(0, 0, size, width, colour);
    canvas.fillRect(0, size - width, size, width, colour);
    canvas.fillRect(0, 0, width, size, colour);
    canvas.fillRect(size - width, 0, width, size, colour);
    return canvas.png();
}

std::string DemoSocialPictures::avatar(int number)
{
    const Rgba grounds[] = { { 170, 210, 240 }, { 200, 230, 170 }, { 245, 200, 200 }, { 230, 215, 250 } };
    const Rgba hairs[] = { { 40, 30, 20 }, { 120, 70, 30 }, { 20, 20, 20 }, { 200, 160, 60 } };
    PngCanvas canvas(64, 64);
    // Numbers start at 1 and wrap: 1 gives index 0, 4 gives 3 and 5 gives 0 again. The number 0
    // would give -1, outside the arrays. Both arrays need kAvatarCount entries.
    const int i = (number - 1) % kAvatarCount;
    face(canvas, grounds[i], hairs[i]);
    return canvas.png();
}

std::string DemoSocialPictures::defaultUser()
{
    PngCanvas canvas(64, 64, Rgba { 210, 210, 210 });
    canvas.fillEllipse(32, 64, 24, 18, Rgba { 150, 150, 150 });
    canvas.fillEllipse(32, 28, 14, 16, Rgba { 150, 150, 150 });
    return canvas.png();
}

std::string DemoSocialPictures::badge(const std::string& network)
{
    PngCanvas canvas(40, 40);
    // Any name other than the two tested here, openfeint included, gets the orange.
    const Rgba colour = network == "fbm" ? Rgba { 60, 90, 155 }
        : network == "gamecenter"        ? Rgba { 90, 180, 90 }
                                         : Rgba { 230, 140, 40 };
    // Radius 19 under radius 16 leaves a white ring 3 pixels wide.
    canvas.fillEllipse(20, 20, 19, 19, Rgba { 255, 255, 255 });
    canvas.fillEllipse(20, 20, 16, 16, colour);
    canvas.fillRect(17, 9, 6, 22, Rgba { 255, 255, 255 });
    return canvas.png();
}

std::string DemoSocialPictures::giftBox(Rgba paper, Rgba ribbon)
{
    PngCanvas canvas(80, 80);
    canvas.fillRect(12, 30, 56, 42, paper);
    // The lid stands out 4 pixels on each side of the box and overlaps its top 4 rows, so no gap
    // shows between them.
    canvas.fillRect(8, 22, 64, 12, paper);
    canvas.fillRect(36, 22, 8, 50, ribbon);
    canvas.fillRect(8, 26, 64, 4, ribbon);
    canvas.fillEllipse(32, 16, 8, 6, ribbon);
    canvas.fillEllipse(48, 16, 8, 6, ribbon);
    return canvas.png();
}

std::string DemoSocialPictures::padlock()
{
    PngCanvas canvas(40, 40);
    canvas.fillEllipse(20, 14, 10, 10, Rgba { 90, 90, 90 });
    canvas.fillEllipse(20, 14, 6, 6, Rgba { 0, 0, 0, 0 });
    canvas.fillRect(8, 16, 24, 20, Rgba { 200, 160, 40 });
    canvas.fillRect(18, 22, 4, 8, Rgba { 60, 40, 10 });
    return canvas.png();
}

std::string DemoSocialPictures::checkMark()
{
    PngCanvas canvas(40, 40);
    canvas.fillEllipse(20, 20, 19, 19, Rgba { 60, 170, 70 });
    // Squares of 4 pixels moved one pixel at a time overlap into a solid stroke. This one falls
    // from (9, 19) to (16, 26); the next climbs from (17, 26) to (30, 13).
    for (int i = 0; i < 8; ++i)
        canvas.fillRect(9 + i, 19 + i, 4, 4, Rgba { 255, 255, 255 });
    for (int i = 0; i < 14; ++i)
        canvas.fillRect(17 + i, 26 - i, 4, 4, Rgba { 255, 255, 255 });
    return canvas.png();
}

std::string DemoSocialPictures::laurelAvatar()
{
    PngCanvas canvas(64, 64);
    face(canvas, Rgba { 240, 225, 180 }, Rgba { 110, 110, 110 });
    // Painted after face, because the band at y 12 to 16 lies over the hair.
    canvas.fillRect(14, 12, 36, 4, Rgba { 70, 150, 60 });
    return canvas.png();
}

Status DemoSocialPictures::addTo(ContentBuilder& builder)
{
    const std::string folder = std::string(kBundleFolder) + "/";
    std::vector<std::pair<std::string, std::string>> files {
        { "icon_border.png", border(false, 64) },
        { "icon_border_selected.png", border(true, 64) },
        { "icon_border_iphone.png", border(false, 90) },
        { "icon_border_selected_iphone.png", border(true, 90) },
        { "default_user.png", defaultUser() },
        { "img_facebook.png", badge("fbm") },
        { "img_openfeint.png", badge("openfeint") },
        { "img_gamecenter.png", badge("gamecenter") },
        { "gift_lock.png", padlock() },
        { "check.png", checkMark() },
        { "avatar120x120_caesar.png", laurelAvatar() },
        // The live invite tile's network logos.
        { "fb_logo.png", badge("fbm") },
        { "of_logo.png", badge("openfeint") },
        { "gc_logo.png", badge("gamecenter") },
    };
    // Counts from 1, as avatar expects, and the same number goes into the file name.
    for (int n = 1; n <= kAvatarCount; ++n)
        files.emplace_back("avatar64x64_" + std::to_string(n) + ".png", avatar(n));
    for (const auto& [name, bytes] : files)
        if (Status added = builder.addFile(folder + name, bytes); !added)
            return added;
    // A player of level 6 (1600 experience), above the live invite tile's minimum level.
    if (Status added = builder.addFile("players/social.json", "{\n \"user\": {\n  \"xp\": 1600\n }\n}\n"); !added)
        return added;
    // The demo player's neighbour 10002 playing here: the gifts the demo player sent it wait in its
    // inbox.
    if (Status added = builder.addFile("players/neighbour.json",
            "{\n \"user\": {\n  \"uid\": \"10002\",\n  \"play_id\": \"TS10002\",\n  \"garden_name\": "
            "\"竹林小筑\",\n  \"xp\": 600\n }\n}\n");
        !added)
        return added;
    // The demo catalogue's gift pictures, streamed by their "image_url".
    const std::pair<const char*, std::string> gifts[] = {
        { "gift_mystery.png", giftBox(Rgba { 120, 60, 160 }, Rgba { 250, 210, 60 }) },
        { "gift_energy.png", giftBox(Rgba { 60, 150, 220 }, Rgba { 250, 250, 250 }) },
        { "gift_lantern.png", giftBox(Rgba { 210, 50, 40 }, Rgba { 250, 200, 60 }) },
        { "gift_bonsai.png", giftBox(Rgba { 70, 150, 70 }, Rgba { 230, 90, 90 }) },
        { "gift_lion.png", giftBox(Rgba { 150, 150, 150 }, Rgba { 200, 60, 60 }) },
        { "gift_pavilion.png", giftBox(Rgba { 200, 130, 60 }, Rgba { 80, 60, 160 }) },
    };
    for (const auto& [name, bytes] : gifts)
        if (Status added = builder.addAsset(name, bytes); !added)
            return added;
    return {};
}

} // namespace tessaly::content
