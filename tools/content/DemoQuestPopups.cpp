#include "DemoQuestPopups.h"

#include "ContentLayout.h"
#include "PngCanvas.h"

#include <string>
#include <utility>
#include <vector>

namespace tessaly::content {

namespace {

constexpr Rgba kPopupInk { 74, 44, 18 };
constexpr Rgba kPopupCream { 255, 247, 224 };
constexpr Rgba kPopupRim { 242, 207, 107 };
constexpr Rgba kPopupRimShade { 190, 130, 30 };
constexpr Rgba kCharacterSkin { 246, 214, 176 };

struct CharacterLook {
    Rgba robe, robeShade, sash, hair, hat;
    bool beard = false;
    bool armRaised = false;
};

// A story character from the waist up, facing the player; the left side of the picture looks
// toward the middle of the screen when it stands on the left.
std::string characterArt(const CharacterLook& look)
{
    PngCanvas canvas(260, 420);
    // Robe: shoulders widening to the bottom edge.
    canvas.fillTriangle(40, 420, 90, 190, 90, 420, look.robeShade);
    canvas.fillTriangle(220, 420, 170, 190, 170, 420, look.robeShade);
    canvas.fillRect(86, 186, 88, 234, look.robe);
    canvas.fillRoundedRect(60, 180, 140, 60, 26, look.robe);
    // Crossed collar and sash.
    canvas.fillTriangle(100, 182, 130, 182, 130, 250, kPopupCream);
    canvas.fillTriangle(160, 182, 130, 182, 130, 250, look.robeShade);
    canvas.fillRect(76, 286, 108, 22, look.sash);
    // Arms: sleeves folded in front, or one raised in greeting.
    canvas.fillEllipse(92, 330, 40, 24, look.robeShade);
    if (look.armRaised) {
        canvas.fillTriangle(176, 230, 206, 120, 226, 130, look.robeShade);
        canvas.fillEllipse(214, 116, 16, 18, kCharacterSkin);
    } else {
        canvas.fillEllipse(168, 330, 40, 24, look.robeShade);
        canvas.fillEllipse(130, 334, 22, 14, kCharacterSkin);
    }
    // Head, ears, face.
    canvas.fillRect(118, 158, 24, 30, kCharacterSkin);
    canvas.fillEllipse(82, 112, 10, 14, kCharacterSkin);
    canvas.fillEllipse(178, 112, 10, 14, kCharacterSkin);
    canvas.fillEllipse(130, 108, 48, 58, kCharacterSkin);
    canvas.fillEllipse(130, 60, 50, 22, look.hair);
    canvas.fillEllipse(112, 104, 6, 7, kPopupInk);
    canvas.fillEllipse(148, 104, 6, 7, kPopupInk);
    canvas.fillRect(102, 90, 20, 4, look.hair);
    canvas.fillRect(138, 90, 20, 4, look.hair);
    canvas.fillEllipse(130, 138, 14, 6, Rgba { 190, 90, 80 });
    canvas.fillEllipse(100, 126, 9, 6, Rgba { 240, 170, 150 });
    canvas.fillEllipse(160, 126, 9, 6, Rgba { 240, 170, 150 });
    if (look.beard)
        canvas.fillTriangle(108, 146, 152, 146, 130, 196, look.hair);
    // Hat: a round cap with a knot.
    canvas.fillEllipse(130, 52, 56, 20, look.hat);
    canvas.fillRect(78, 44, 104, 14, look.hat);
    canvas.fillEllipse(130, 30, 12, 12, kPopupRim);
    return canvas.png();
}

// The speech bubble: a cream card with a gold rim and a tail toward the speaker on the left.
std::string speechBubble()
{
    PngCanvas canvas(560, 210);
    canvas.fillTriangle(0, 206, 70, 150, 110, 176, kPopupRimShade);
    canvas.fillRoundedRect(20, 0, 540, 184, 30, kPopupRimShade);
    canvas.fillRoundedRect(26, 6, 528, 172, 26, kPopupRim);
    canvas.fillRoundedRect(32, 12, 516, 160, 22, kPopupCream);
    canvas.fillTriangle(10, 198, 72, 156, 100, 172, kPopupCream);
    return canvas.png();
}

std::string rewardBanner()
{
    PngCanvas canvas(560, 70);
    const Rgba red { 182, 40, 34 }, shade { 120, 20, 18 };
    canvas.fillTriangle(0, 10, 40, 10, 20, 40, shade);
    canvas.fillTriangle(0, 70, 40, 40, 20, 40, shade);
    canvas.fillRect(0, 10, 40, 60, shade);
    canvas.fillTriangle(560, 10, 520, 10, 540, 40, shade);
    canvas.fillRect(520, 10, 40, 60, shade);
    canvas.fillRoundedRect(24, 0, 512, 64, 12, kPopupRim);
    canvas.fillRoundedRect(30, 5, 500, 54, 10, red);
    return canvas.png();
}

// The ornament either side of a wonder: a golden pillar under a sunburst.
std::string wonderSymbols()
{
    PngCanvas canvas(80, 120);
    canvas.fillEllipse(40, 26, 26, 26, Rgba { 255, 220, 110 });
    for (int i = 0; i < 8; ++i) {
        const int dx = (i % 4 == 0) ? 0 : (i < 4 ? 30 : -30);
        const int dy = (i % 4 == 2) ? 0 : ((i == 0 || i == 1 || i == 7) ? -30 : 30);
        canvas.fillTriangle(40, 26, 40 + dx, 26 + dy, 40 + dx / 2 + 4, 26 + dy / 2 + 4, kPopupRim);
    }
    canvas.fillEllipse(40, 26, 16, 16, Rgba { 255, 240, 180 });
    canvas.fillRect(24, 56, 32, 58, kPopupRimShade);
    canvas.fillRect(28, 56, 24, 58, kPopupRim);
    canvas.fillRect(18, 52, 44, 8, kPopupRimShade);
    canvas.fillRect(18, 110, 44, 10, kPopupRimShade);
    return canvas.png();
}

// The storeroom chest a building waits in.
std::string inventoryChest()
{
    PngCanvas canvas(70, 70);
    const Rgba wood { 150, 92, 44 }, dark { 96, 56, 24 };
    canvas.fillRoundedRect(4, 14, 62, 24, 10, dark);
    canvas.fillRect(4, 30, 62, 36, wood);
    canvas.fillRect(4, 30, 62, 5, dark);
    canvas.fillRect(30, 28, 10, 16, kPopupRim);
    canvas.fillRect(10, 14, 6, 52, kPopupRim);
    canvas.fillRect(54, 14, 6, 52, kPopupRim);
    return canvas.png();
}

std::string blitzClock()
{
    PngCanvas canvas(90, 90);
    canvas.fillEllipse(45, 48, 40, 40, kPopupRimShade);
    canvas.fillEllipse(45, 48, 34, 34, kPopupCream);
    canvas.fillRect(43, 22, 4, 28, kPopupInk);
    canvas.fillTriangle(45, 48, 70, 60, 66, 66, kPopupInk);
    canvas.fillRect(36, 2, 18, 8, kPopupRimShade);
    canvas.fillTriangle(60, 20, 82, 6, 86, 16, Rgba { 220, 60, 40 });
    return canvas.png();
}

std::string helpPage(bool simplified)
{
    const char* title = simplified ? "游戏帮助" : "遊戲幫助";
    const char* lines[] = {
        simplified ? "在场景里找出清单上的物品，赚取银币和经验。" : "在場景裡找出清單上的物品，賺取銀幣和經驗。",
        simplified ? "用银币购买建筑，装扮你的花园，提升声望。" : "用銀幣購買建築，裝扮你的花園，提升聲望。",
        simplified ? "声望越高，能玩的场景就越多。" : "聲望越高，能玩的場景就越多。",
        simplified ? "点一下左边的任务图标，看看掌柜需要什么帮助。" : "點一下左邊的任務圖示，看看掌櫃需要什麼幫助。",
    };
    std::string html = std::string("<!DOCTYPE html>\n<html lang=\"") + (simplified ? "zh-CN" : "zh-TW")
        + "\">\n<head><meta charset=\"UTF-8\"><title>" + title + "</title></head>\n<body>\n<h1>" + title + "</h1>\n";
    for (const char* line : lines)
        html += std::string("<p>") + line + "</p>\n";
    return html + "</body>\n</html>\n";
}

// clang-format off
constexpr DemoText kQuestPopupTexts[] = {
    // The reward popup.
    { "panel", "QuestRewardPopUp", "a1", { "任务完成！", "任務完成！" } },
    { "panel", "QuestRewardPopUp", "a2", { "奖励", "獎勵" } },
    { "panel", "QuestRewardPopUp", "a3", { "你获得了：", "你獲得了：" } },
    { "panel", "QuestRewardPopUp", "a5", { "好的", "好的" } },
    { "panel", "QuestRewardPopUp", "a6", { "告诉朋友", "告訴朋友" } },
    { "panel", "QuestRewardPopUp", "a7", { "预览", "預覽" } },
    { "panel", "QuestRewardPopUp", "a8", { "奇迹已放进你的仓库！", "奇蹟已放進你的倉庫！" } },
    { "panel", "QuestRewardPopUp", "a9", { "建筑已放进你的仓库！", "建築已放進你的倉庫！" } },
    { "panel", "QuestRewardPopUp", "a10", { "建筑", "建築" } },
    { "panel", "QuestRewardPopUp", "a11", { "经验", "經驗" } },
    { "panel", "QuestRewardPopUp", "a12", { "新场景", "新場景" } },
    { "panel", "QuestRewardPopUp", "a13", { "体力", "體力" } },
    { "panel", "QuestRewardPopUp", "a14", { "时间水晶", "時間水晶" } },
    { "panel", "QuestRewardPopUp", "a15", { "金币", "金幣" } },
    { "panel", "QuestRewardPopUp", "a16", { "银币", "銀幣" } },
    { "panel", "QuestRewardPopUp", "a17", { "声望", "聲望" } },
    { "panel", "QuestRewardPopUp", "a18", { "免费获得", "免費獲得" } },
    // The blitz help.
    { "panel", "BlitzHelpPopup", "a1", { "闪电寻宝", "閃電尋寶" } },
    { "panel", "BlitzHelpPopup", "a2", { "一分钟内找出尽可能多的物品！连续找到能得到连击加分。",
                                         "一分鐘內找出盡可能多的物品！連續找到能得到連擊加分。" } },
    { "panel", "BlitzHelpPopup", "a3", { "消耗体力：", "消耗體力：" } },
    { "panel", "BlitzHelpPopup", "a4", { "在好友的花园里挑战，赢得额外的奖励。", "在好友的花園裡挑戰，贏得額外的獎勵。" } },
    { "panel", "BlitzHelpPopup", "a5", { "开始吧！", "開始吧！" } },
    // The help page.
    { "panel", "HelpView", "a1", { "游戏帮助", "遊戲幫助" } },
    // The top bar's tooltips.
    { "panel", "EnergyTooltipController", "a1", { "寻宝要消耗体力，体力会慢慢恢复。", "尋寶要消耗體力，體力會慢慢恢復。" } },
    { "panel", "XPTooltipController", "a1", { "完成场景和建造建筑都能获得经验。", "完成場景和建造建築都能獲得經驗。" } },
    { "panel", "ReputionTooltipController", "a1", { "建造和升级建筑能提高花园的声望。", "建造和升級建築能提高花園的聲望。" } },
    { "panel", "ReputionTooltipController", "a3", { "声望越高，能解锁的场景就越多。", "聲望越高，能解鎖的場景就越多。" } },
};
// clang-format on

} // namespace

std::span<const DemoText> DemoQuestPopups::texts()
{
    return kQuestPopupTexts;
}

Status DemoQuestPopups::addTo(ContentBuilder& builder)
{
    const CharacterLook shopkeeper { Rgba { 176, 62, 44 }, Rgba { 132, 40, 28 }, kPopupRim, Rgba { 40, 30, 26 },
        Rgba { 40, 30, 26 }, true, false };
    const CharacterLook guide { Rgba { 60, 120, 170 }, Rgba { 36, 84, 130 }, Rgba { 240, 240, 230 },
        Rgba { 30, 24, 22 }, Rgba { 90, 150, 90 }, false, false };
    CharacterLook elder { Rgba { 110, 80, 150 }, Rgba { 78, 54, 110 }, kPopupRim, Rgba { 220, 220, 220 },
        Rgba { 60, 40, 90 }, true, false };
    const std::string folder = std::string(kBundleFolder) + "/";
    std::vector<std::pair<std::string, std::string>> files = {
        { "shopkeeper.png", characterArt(shopkeeper) },
        { "guide.png", characterArt(guide) },
        { "Zezadad.png", characterArt(elder) },
        { "dialogue_bubble.png", speechBubble() },
        { "reward_banner.png", rewardBanner() },
        { "reward_wonder_symbols.png", wonderSymbols() },
        { "reward_inventory.png", inventoryChest() },
        { "blitz_clock.png", blitzClock() },
    };
    // The elder's greeting pose, drawn from the frame the dialogues name.
    elder.armRaised = true;
    files.emplace_back("Zezadad_3.png", characterArt(elder));
    for (const auto& [name, bytes] : files)
        if (Status added = builder.addFile(folder + name, bytes); !added)
            return added;
    // Served from the content server like every asset, so the catalogue lists them too.
    if (Status added = builder.addAsset("static/helpview/HelpIndex.html", helpPage(true)); !added)
        return added;
    return builder.addAsset("static/helpview/HelpIndex_taiwan.html", helpPage(false));
}

} // namespace tessaly::content
