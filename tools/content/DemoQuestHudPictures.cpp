#include "DemoQuestHudPictures.h"

#include "ContentLayout.h"
#include "DemoQuests.h"
#include "PngCanvas.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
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

// Who gives each demo quest (DemoQuests::giverOf), drawn on its icon as a face in the style of the
// built-in avatars; the dialogue art of the same character wears the same colours.
enum class Giver { Gardener, PondGirl, Shopkeeper, Caretaker, Clockmaker, TeaGuest };

struct GiverFace {
    std::string_view character;
    Giver giver;
};

constexpr GiverFace kGiverFaces[] = {
    { "gardener", Giver::Gardener },
    { "pond_girl", Giver::PondGirl },
    { "shopkeeper", Giver::Shopkeeper },
    { "caretaker", Giver::Caretaker },
    { "clockmaker", Giver::Clockmaker },
    { "tea_guest", Giver::TeaGuest },
};

Giver giverOf(std::string_view quest, std::size_t index)
{
    const std::string_view character = DemoQuests::giverOf(quest);
    for (const GiverFace& face : kGiverFaces)
        if (face.character == character)
            return face.giver;
    return static_cast<Giver>(index % std::size(kGiverFaces));
}

// A quest's icon: the giver's face on a round badge in the giver's colour, brighter once the
// quest is under way; as wide as the icon button (0.8 of the placeholder).
std::string questIcon(Giver giver, bool opened)
{
    struct Look {
        Rgba ground;
        Rgba robe;
        Rgba hair;
    };
    const Look looks[] = {
        { { 80, 160, 90 }, { 150, 110, 60 }, { 40, 30, 20 } }, // the gardener
        { { 210, 110, 140 }, { 240, 150, 170 }, { 25, 20, 20 } }, // the girl by the lotus pond
        { { 190, 90, 60 }, { 120, 40, 40 }, { 30, 25, 20 } }, // the tea-house keeper
        { { 70, 130, 200 }, { 90, 100, 110 }, { 235, 235, 235 } }, // the old caretaker
        { { 150, 90, 170 }, { 50, 70, 140 }, { 20, 20, 30 } }, // the clockmaker
        { { 60, 150, 150 }, { 200, 170, 60 }, { 90, 50, 25 } }, // the tea-house regular
    };
    const Look& look = looks[static_cast<int>(giver)];
    const auto lift
        = [opened](std::uint8_t v) { return static_cast<std::uint8_t>(opened ? std::min(255, v + 50) : v); };
    const Rgba skin { 245, 210, 175 };
    const Rgba dark { 40, 30, 30 };
    PngCanvas canvas(80, 80);
    canvas.fillEllipse(40, 40, 38, 38, Rgba { 250, 220, 120 });
    canvas.fillEllipse(40, 40, 33, 33, Rgba { lift(look.ground.r), lift(look.ground.g), lift(look.ground.b) });
    // Shoulders, then the head; hair and headwear over it.
    canvas.fillEllipse(40, 67, 19, 9, look.robe);
    canvas.fillRect(35, 52, 10, 8, skin);
    switch (giver) {
    case Giver::PondGirl: // two buns
        canvas.fillEllipse(27, 25, 6, 6, look.hair);
        canvas.fillEllipse(53, 25, 6, 6, look.hair);
        break;
    case Giver::Caretaker: // white hair at the sides
        canvas.fillEllipse(27, 38, 4, 8, look.hair);
        canvas.fillEllipse(53, 38, 4, 8, look.hair);
        break;
    default: break;
    }
    canvas.fillEllipse(40, 40, 13, 15, skin);
    canvas.fillEllipse(35, 40, 2, 2, dark);
    canvas.fillEllipse(45, 40, 2, 2, dark);
    switch (giver) {
    case Giver::Gardener: // a straw hat
        canvas.fillEllipse(40, 28, 22, 5, Rgba { 220, 185, 90 });
        canvas.fillEllipse(40, 23, 10, 7, Rgba { 235, 200, 110 });
        canvas.fillRect(30, 26, 20, 2, Rgba { 170, 60, 40 });
        canvas.fillRect(36, 48, 8, 2, Rgba { 190, 90, 90 });
        break;
    case Giver::PondGirl: // a fringe and a flower in the hair
        canvas.fillEllipse(40, 29, 14, 6, look.hair);
        canvas.fillEllipse(53, 29, 3, 3, Rgba { 250, 250, 250 });
        canvas.fillEllipse(37, 47, 2, 2, Rgba { 240, 150, 160 });
        canvas.fillEllipse(43, 47, 2, 2, Rgba { 240, 150, 160 });
        canvas.fillRect(38, 49, 4, 2, Rgba { 200, 70, 80 });
        break;
    case Giver::Shopkeeper: // a round cap with a red knob, a moustache
        canvas.fillEllipse(40, 28, 14, 6, look.hair);
        canvas.fillEllipse(40, 21, 3, 3, Rgba { 210, 40, 40 });
        canvas.fillRect(32, 46, 7, 2, look.hair);
        canvas.fillRect(41, 46, 7, 2, look.hair);
        break;
    case Giver::Caretaker: // a bald top, white brows and a long beard
        canvas.fillRect(32, 36, 6, 2, look.hair);
        canvas.fillRect(42, 36, 6, 2, look.hair);
        canvas.fillTriangle(32, 47, 48, 47, 40, 64, look.hair);
        canvas.fillRect(37, 47, 6, 2, Rgba { 190, 90, 90 });
        break;
    case Giver::Clockmaker: // a scholar's black hat and round glasses
        canvas.fillRect(27, 22, 26, 8, look.hair);
        canvas.fillRect(24, 27, 32, 3, look.hair);
        canvas.fillEllipse(35, 40, 4, 4, Rgba { 200, 200, 210 });
        canvas.fillEllipse(45, 40, 4, 4, Rgba { 200, 200, 210 });
        canvas.fillEllipse(35, 40, 2, 2, dark);
        canvas.fillEllipse(45, 40, 2, 2, dark);
        canvas.fillRect(38, 49, 5, 2, Rgba { 190, 90, 90 });
        break;
    case Giver::TeaGuest: // brown hair with a topknot and a cup of tea
        canvas.fillEllipse(40, 29, 14, 6, look.hair);
        canvas.fillEllipse(40, 21, 5, 4, look.hair);
        canvas.fillRect(36, 48, 8, 2, Rgba { 190, 90, 90 });
        canvas.fillRect(50, 58, 9, 8, Rgba { 250, 250, 245 });
        canvas.fillRect(51, 59, 7, 2, Rgba { 60, 140, 90 });
        break;
    }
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
            const Value* questName = quest.find("name");
            const Giver giver = giverOf(questName && questName->isString() ? questName->asString() : "", i);
            if (Status added = builder.addAsset(key, questIcon(giver, opened)); !added)
                return added;
        }
    }
    return {};
}

} // namespace tessaly::content
