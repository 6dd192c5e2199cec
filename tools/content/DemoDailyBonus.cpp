/*
 * Supplies the daily bonus's wording and four pictures painted by code. The two halves travel
 * separately: texts() exposes a static table for a caller to collect, while addTo() files only the
 * pictures in the bundle folder, so calling one does not deliver the other.
 */
#include "DemoDailyBonus.h"

#include "ContentLayout.h"
#include "PngCanvas.h"

#include <string>

namespace tessaly::content {

namespace {

// Each row has three key parts, then the simplified and the traditional wording. Names between
// percent signs, such as %dayCount%, must stay the same in both wordings.
constexpr DemoText kDailyBonusTexts[] = {
    { "ui", "NewspaperPopup", "day_id", { "第%dayCount%天", "第%dayCount%天" } },
    { "ui", "NewspaperPopup", "completed", { "已领取", "已領取" } },
    { "ui", "NewspaperPopup", "collect", { "领取", "領取" } },
    { "ui", "NewspaperPopup", "tomorrow", { "明天", "明天" } },
    { "ui", "NewspaperPopup", "days_left", { "%dayLeft%天后", "%dayLeft%天後" } },
    { "ui", "NewspaperPopup", "mystery_gift", { "神秘礼物", "神秘禮物" } },
    { "panel", "DailyBonusView", "a1", { "喜欢这座花园吗？", "喜歡這座花園嗎？" } },
    { "panel", "DailyBonusView", "a2",
        { "花一分钟给我们评个分吧，谢谢你的支持！", "花一分鐘給我們評個分吧，謝謝你的支持！" } },
    { "panel", "DailyBonusView", "a3", { "不再提醒", "不再提醒" } },
    { "panel", "DailyBonusView", "a4", { "去评分", "去評分" } },
    { "panel", "DailyBonusView", "a5", { "以后再说", "以後再說" } },
    { "panel", "DailyBonusTile", "a1", { "你领到了", "你領到了" } },
    { "panel", "DailyBonusTile", "a2", { "银币，明天再来吧！", "銀幣，明天再來吧！" } },
    { "panel", "DailyBonusTile", "a3", { "每日奖励", "每日獎勵" } },
    { "panel", "DailyBonusTile", "a4", { "好的", "好的" } },
    { "panel", "DailyBonusTile", "a5", { "告诉朋友", "告訴朋友" } },
    { "panel", "FeatureTile", "a1", { "购买", "購買" } },
    { "panel", "FeatureTile", "a2", { "解锁", "解鎖" } },
};

// A stack of silver coins.
std::string silverCoins()
{
    PngCanvas canvas(60, 52);
    for (int i = 0; i < 4; ++i) {
        // Coins are painted from the bottom up, at y 40, 32, 24 and 16, so each one overlaps the
        // coin beneath it.
        const int y = 40 - i * 8;
        // The darker ellipse sits 2 pixels lower and shows as the coin's edge once the lighter
        // face covers the rest.
        canvas.fillEllipse(30, y + 2, 24, 8, Rgba { 110, 110, 120 });
        canvas.fillEllipse(30, y, 24, 8, Rgba { 205, 208, 215 });
        canvas.fillEllipse(30, y - 1, 16, 4, Rgba { 235, 236, 240 });
    }
    return canvas.png();
}

// A wrapped gift box with a ribbon.
std::string mysteryGift()
{
    PngCanvas canvas(60, 56);
    canvas.fillRect(8, 22, 44, 32, Rgba { 150, 60, 170 });
    canvas.fillRect(4, 14, 52, 10, Rgba { 180, 80, 200 });
    // The ribbon comes after the box and lid because it has to lie over both.
    canvas.fillRect(26, 14, 8, 40, Rgba { 250, 210, 60 });
    canvas.fillTriangle(30, 14, 14, 2, 18, 14, Rgba { 250, 210, 60 });
    canvas.fillTriangle(30, 14, 46, 2, 42, 14, Rgba { 250, 210, 60 });
    return canvas.png();
}

// The collect button's highlight: a warm glow around the button.
std::string collectGlow()
{
    PngCanvas canvas(108, 30);
    // Both fills are translucent, with alpha 210 outside and 140 inside a 3 pixel margin.
    canvas.fillRect(0, 0, 108, 30, Rgba { 255, 220, 80, 210 });
    canvas.fillRect(3, 3, 102, 24, Rgba { 255, 245, 170, 140 });
    return canvas.png();
}

std::string featuredBackground()
{
    PngCanvas canvas(900, 118);
    canvas.verticalGradient(Rgba { 240, 228, 196 }, Rgba { 222, 204, 160 });
    return canvas.png();
}

} // namespace

std::span<const DemoText> DemoDailyBonus::texts()
{
    return kDailyBonusTexts;
}

Status DemoDailyBonus::addTo(ContentBuilder& builder)
{
    // All four pictures are drawn before the first one is added.
    const std::pair<const char*, std::string> pictures[] = {
        { "daily_bonus_silver.png", silverCoins() },
        { "daily_bonus_gift.png", mysteryGift() },
        { "daily_bonus_glow.png", collectGlow() },
        { "bg_featureditems.png", featuredBackground() },
    };
    // A failed add ends the loop, leaving the remaining pictures out.
    for (const auto& [name, bytes] : pictures)
        if (Status added = builder.addFile(std::string(kBundleFolder) + "/" + name, bytes); !added)
            return added;
    return {};
}

} // namespace tessaly::content
