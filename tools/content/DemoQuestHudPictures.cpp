#include "DemoQuestHudPictures.h"

#include "ContentLayout.h"
#include "DemoQuests.h"
#include "PngCanvas.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::content {

namespace {

// clang-format off
constexpr DemoText kQuestHudTexts[] = {
    { "panel", "QuestUIViewController", "a1", { "点我！", "點我！" } },
    { "panel", "QuestUIViewController", "a2", { "新任务", "新任務" } },
    { "panel", "QuestUIViewController", "a3", { "进行中", "進行中" } },
    { "panel", "QuestUIViewController", "a4", { "领奖励", "領獎勵" } },
    { "panel", "QuestReminderPopUp", "a1", { "知道了", "知道了" } },
};
// clang-format on

// A scroll with a seal: the icon before the quest's own picture arrives.
std::string placeholderIcon()
{
    PngCanvas canvas(100, 100);
    canvas.fillEllipse(50, 50, 46, 46, Rgba { 120, 80, 40 });
    canvas.fillEllipse(50, 50, 41, 41, Rgba { 245, 225, 180 });
    canvas.fillRect(30, 34, 40, 5, Rgba { 120, 80, 40 });
    canvas.fillRect(30, 48, 40, 5, Rgba { 120, 80, 40 });
    canvas.fillRect(30, 62, 28, 5, Rgba { 120, 80, 40 });
    return canvas.png();
}

// A ribbon that points left at its icon; the text sits in its middle.
std::string bannerPicture()
{
    PngCanvas canvas(172, 74);
    canvas.fillTriangle(0, 37, 24, 8, 24, 66, Rgba { 200, 60, 40 });
    canvas.fillRect(22, 8, 146, 58, Rgba { 200, 60, 40 });
    canvas.fillRect(26, 12, 138, 50, Rgba { 230, 110, 50 });
    return canvas.png();
}

std::string checkPicture()
{
    PngCanvas canvas(40, 40);
    canvas.fillEllipse(20, 20, 19, 19, Rgba { 255, 255, 255 });
    canvas.fillEllipse(20, 20, 16, 16, Rgba { 50, 160, 60 });
    for (int i = 0; i < 7; ++i)
        canvas.fillRect(10 + i, 19 + i, 4, 4, Rgba { 255, 255, 255 });
    for (int i = 0; i < 12; ++i)
        canvas.fillRect(17 + i, 25 - i, 4, 4, Rgba { 255, 255, 255 });
    return canvas.png();
}

std::string arrowPicture()
{
    PngCanvas canvas(64, 44);
    canvas.fillRect(0, 14, 36, 16, Rgba { 250, 200, 40 });
    canvas.fillTriangle(34, 0, 63, 22, 34, 43, Rgba { 250, 200, 40 });
    canvas.fillRect(2, 18, 32, 8, Rgba { 255, 235, 120 });
    return canvas.png();
}

// An action's picture: a coloured medallion with a simple mark.
std::string actionPicture(Rgba ground, int mark)
{
    PngCanvas canvas(70, 70);
    canvas.fillEllipse(35, 35, 33, 33, Rgba { 90, 60, 30 });
    canvas.fillEllipse(35, 35, 29, 29, ground);
    const Rgba white { 255, 255, 255 };
    switch (mark) {
    case 0: canvas.fillEllipse(35, 35, 12, 12, white); break; // a lens
    case 1: canvas.fillTriangle(35, 14, 54, 50, 16, 50, white); break; // a rise
    case 2: canvas.fillRect(22, 26, 26, 22, white); break; // a parcel
    default:
        canvas.fillRect(31, 16, 8, 38, white);
        canvas.fillRect(16, 31, 38, 8, white);
        break;
    }
    return canvas.png();
}

// A quest's icon: a round badge in the quest's colour, brighter once it is under way; as wide as
// the icon button (0.8 of the placeholder).
std::string questIcon(int number, bool opened)
{
    const Rgba colours[] = { { 70, 130, 200 }, { 80, 160, 90 }, { 190, 90, 60 }, { 150, 90, 170 } };
    const Rgba c = colours[number % 4];
    const auto lift
        = [opened](std::uint8_t v) { return static_cast<std::uint8_t>(opened ? std::min(255, v + 50) : v); };
    PngCanvas canvas(80, 80);
    canvas.fillEllipse(40, 40, 38, 38, Rgba { 250, 220, 120 });
    canvas.fillEllipse(40, 40, 33, 33, Rgba { lift(c.r), lift(c.g), lift(c.b) });
    canvas.fillTriangle(40, 18, 59, 56, 21, 56, Rgba { 255, 250, 235 });
    canvas.fillEllipse(40, 45, 6, 6, c);
    return canvas.png();
}

} // namespace

std::span<const DemoText> DemoQuestHudPictures::texts()
{
    return kQuestHudTexts;
}

Status DemoQuestHudPictures::addTo(ContentBuilder& builder)
{
    const std::string folder = std::string(kBundleFolder) + "/";
    std::vector<std::pair<std::string, std::string>> files {
        { "build.png", placeholderIcon() },
        { "tap_me_bg.png", bannerPicture() },
        { "check1.png", checkPicture() },
        { "ArrowRight.png", arrowPicture() },
        { "COMPLETE_SYM.png", actionPicture(Rgba { 70, 130, 200 }, 0) },
        { "COMPLETE_SILVER_SYM.png", actionPicture(Rgba { 170, 170, 180 }, 0) },
        { "COMPLETE_GOLD_SYM.png", actionPicture(Rgba { 220, 180, 40 }, 0) },
        { "COMPLETE_PLATINUM_SYM.png", actionPicture(Rgba { 200, 210, 220 }, 0) },
        { "COMPLETE_BRONZE_SYM.png", actionPicture(Rgba { 180, 110, 60 }, 0) },
        { "ACHIEVE_SYM.png", actionPicture(Rgba { 80, 160, 90 }, 1) },
        { "ACHIEVE_STARS_SYM.png", actionPicture(Rgba { 230, 190, 50 }, 1) },
        { "PURCHASE_ITEMS_SYM.png", actionPicture(Rgba { 190, 90, 60 }, 2) },
        { "VISIT_NEIGHBOR_SYM.png", actionPicture(Rgba { 150, 90, 170 }, 3) },
        { "START_SYM.png", actionPicture(Rgba { 60, 150, 150 }, 1) },
        { "UPGRADE_SYM.png", actionPicture(Rgba { 200, 120, 40 }, 1) },
        { "UNLOCK_SYM.png", actionPicture(Rgba { 120, 120, 120 }, 3) },
    };
    for (const auto& [name, bytes] : files)
        if (Status added = builder.addFile(folder + name, bytes); !added)
            return added;
    // Each demo quest's two icons under the names its record gives.
    const Value quests = DemoQuests::questRecords();
    for (std::size_t i = 0; i < quests.size(); ++i) {
        const Value& quest = quests.at(i);
        for (const auto& [field, opened] : { std::pair { "icon_url1", false }, std::pair { "icon_url2", true } }) {
            const Value* name = quest.find(field);
            if (!name || !name->isString() || name->asString().empty())
                continue;
            const std::string key = "img/QuestIcons/" + name->asString();
            if (builder.containsAsset(key))
                continue;
            if (Status added = builder.addAsset(key, questIcon(static_cast<int>(i), opened)); !added)
                return added;
        }
    }
    return {};
}

} // namespace tessaly::content
