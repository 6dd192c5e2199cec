#include "DemoSceneSelectPictures.h"

#include "ContentLayout.h"
#include "DemoGameData.h"
#include "DemoStories.h"
#include "PngCanvas.h"
#include "ReplyValues.h"

#include <string>
#include <utility>

namespace tessaly::content {

namespace {

// A small landscape for each scene: sky and ground colours from its number, a sun and a roof.
// The key ends in ".jpg" as the client asks for it; the client reads pictures by their content.
std::string thumbnail(int sid)
{
    const auto c = static_cast<std::uint8_t>(40 + (sid * 37) % 160);
    PngCanvas canvas(216, 130);
    canvas.verticalGradient(Rgba { 90, c, 200, 255 }, Rgba { 250, 220, c, 255 });
    canvas.fillRect(0, 90, 216, 40, Rgba { 60, static_cast<std::uint8_t>(120 + sid * 5), 60, 255 });
    canvas.fillEllipse(40 + (sid * 13) % 130, 34, 16, 16, Rgba { 255, 230, 120, 255 });
    canvas.fillRect(120, 60, 60, 34, Rgba { 180, 60, 50, 255 });
    canvas.fillTriangle(112, 62, 188, 62, 150, 36, Rgba { 120, 40, 40, 255 });
    return canvas.png();
}

std::string ribbon(int width, int height, Rgba colour)
{
    PngCanvas canvas(width, height);
    canvas.fillRect(0, 0, width, height * 2 / 3, colour);
    canvas.fillTriangle(0, height * 2 / 3, width / 2, height * 2 / 3, 0, height, colour);
    canvas.fillTriangle(width / 2, height * 2 / 3, width, height * 2 / 3, width, height, colour);
    return canvas.png();
}

std::string disc(int size, Rgba colour, Rgba rim)
{
    PngCanvas canvas(size, size);
    canvas.fillEllipse(size / 2, size / 2, size / 2, size / 2, rim);
    canvas.fillEllipse(size / 2, size / 2, size / 2 - 3, size / 2 - 3, colour);
    return canvas.png();
}

std::string star(Rgba colour)
{
    PngCanvas canvas(60, 60);
    canvas.fillTriangle(30, 2, 12, 56, 48, 56, colour);
    canvas.fillTriangle(2, 22, 58, 22, 30, 44, colour);
    return canvas.png();
}

std::string check()
{
    PngCanvas canvas(35, 35);
    canvas.fillEllipse(17, 17, 17, 17, Rgba { 40, 140, 60, 255 });
    canvas.fillTriangle(7, 17, 15, 27, 15, 19, Rgba { 255, 255, 255, 255 });
    canvas.fillTriangle(15, 27, 28, 9, 15, 19, Rgba { 255, 255, 255, 255 });
    return canvas.png();
}

std::string crystal()
{
    PngCanvas canvas(36, 36);
    canvas.fillTriangle(18, 2, 4, 16, 32, 16, Rgba { 170, 220, 255, 255 });
    canvas.fillTriangle(4, 16, 32, 16, 18, 34, Rgba { 90, 160, 230, 255 });
    return canvas.png();
}

std::string panelBackground()
{
    PngCanvas canvas(612, 436);
    canvas.verticalGradient(Rgba { 70, 50, 110, 255 }, Rgba { 40, 28, 70, 255 });
    for (int x = 0; x < 612; x += 4) {
        canvas.fillRect(x, 0, 2, 6, Rgba { 242, 207, 107, 255 });
        canvas.fillRect(x, 430, 2, 6, Rgba { 242, 207, 107, 255 });
    }
    return canvas.png();
}

} // namespace

Status DemoSceneSelectPictures::addTo(ContentBuilder& builder)
{
    for (const DemoScene& scene : demoScenes())
        if (Status added
            = builder.addAsset(std::string(kThumbnailFolder) + std::string(scene.name) + ".jpg", thumbnail(scene.sid));
            !added)
            return added;
    const std::string folder = std::string(kBundleFolder) + "/";
    const Rgba red { 200, 40, 40, 255 }, gold { 240, 200, 90, 255 }, blue { 70, 110, 200, 255 };
    const std::pair<std::string, std::string> files[] = {
        { "scene_questRibbon.png", ribbon(42, 60, red) },
        { "scene_questRibbon_tw.png", ribbon(42, 60, blue) },
        { "zh_cn/scene_labelNew_tw.png", ribbon(90, 30, red) },
        { "scene_labelNew_tw.png", ribbon(90, 30, blue) },
        { "zh_cn/scene_labelPremium_tw.png", ribbon(90, 30, gold) },
        { "scene_labelPremium_tw.png", ribbon(90, 30, Rgba { 200, 150, 40, 255 }) },
        { "ldbd_medal_gold.png", disc(32, gold, Rgba { 150, 110, 20, 255 }) },
        { "ldbd_medal_silver.png", disc(32, Rgba { 210, 210, 220, 255 }, Rgba { 120, 120, 130, 255 }) },
        { "ldbd_medal_bronze.png", disc(32, Rgba { 200, 130, 70, 255 }, Rgba { 120, 70, 30, 255 }) },
        { "star_full.png", star(gold) },
        { "star_empty.png", star(Rgba { 90, 80, 60, 200 }) },
        { "icon_check35x35.png", check() },
        { "btn_green24x24.png", disc(24, Rgba { 60, 150, 60, 255 }, Rgba { 30, 90, 30, 255 }) },
        { "bg_popup612x436.png", panelBackground() },
        { "icon_timeCrystal.png", crystal() },
    };
    for (const auto& [name, bytes] : files)
        if (Status added = builder.addFile(folder + name, bytes); !added)
            return added;
    const std::pair<const char*, Value> replies[] = {
        { "user.updateTutorialStage", keyed({ { "dataVO", keyed({ { "status", 1 } }) } }) },
    };
    return DemoGameData::addReplies(builder, replies);
}

} // namespace tessaly::content
