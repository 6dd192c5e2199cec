/*
 * Draws the time-crystal tab icon, the crystal buy button and a background for each demo story,
 * and holds the popup and chapter texts. addTo puts the two fixed pictures into the bundle folder
 * and then adds the backgrounds as assets named after their stories, returning the first failure.
 * texts() is separate from that path: it exposes the table with its placeholders, such as
 * #questnumber#, still unfilled.
 */
#include "DemoOffers.h"

#include "ContentLayout.h"
#include "DemoStories.h"
#include "PngCanvas.h"

#include <string>
#include <utility>

namespace tessaly::content {

namespace {

std::string crystalTabIcon()
{
    PngCanvas canvas(40, 40);
    canvas.fillEllipse(20, 20, 19, 19, Rgba { 30, 60, 120, 255 });
    // The two triangles share the edge from (7, 17) to (33, 17): a pale upper facet and a deeper
    // blue lower one make up the gem.
    canvas.fillTriangle(20, 4, 7, 17, 33, 17, Rgba { 190, 235, 255, 255 });
    canvas.fillTriangle(7, 17, 33, 17, 20, 36, Rgba { 90, 170, 240, 255 });
    return canvas.png();
}

std::string crystalBuyButton()
{
    PngCanvas canvas(320, 72);
    // The gradient covers the whole button, so the light top edge and dark bottom edge have to be
    // painted after it.
    canvas.verticalGradient(Rgba { 90, 170, 240, 255 }, Rgba { 30, 80, 170, 255 });
    canvas.fillRect(0, 0, 320, 4, Rgba { 200, 240, 255, 255 });
    canvas.fillRect(0, 68, 320, 4, Rgba { 20, 40, 90, 255 });
    return canvas.png();
}

// A night sky over hills, tinted by the story's number.
std::string chapterBackground(int stid)
{
    // The remainder is taken before 60 is added, so for story numbers from zero up the tint stays
    // within 60 to 179 and fits a byte. Story 1 gives 101; story 3 gives 60 + 123 % 120 = 63.
    const auto tint = static_cast<std::uint8_t>(60 + (stid * 41) % 120);
    PngCanvas canvas(512, 312);
    canvas.verticalGradient(Rgba { 30, 20, tint, 255 }, Rgba { tint, 90, 140, 255 });
    // Fixed multipliers scatter the stars the same way on every run, and the story number shifts
    // them sideways. For i = 6 the star is at x = (582 + stid) % 512, which is 71 for story 1, and
    // y = 318 % 160 = 158.
    for (int i = 0; i < 24; ++i)
        canvas.fillEllipse((i * 97 + stid) % 512, (i * 53) % 160, 2, 2, Rgba { 255, 250, 210, 255 });
    // Both hills are centred below the canvas's 312 rows, so only their tops show. Each peaks at y
    // = 220, clear of the stars, whose centres stay above row 160.
    canvas.fillEllipse(130, 330, 220, 110, Rgba { 40, 90, 60, 255 });
    canvas.fillEllipse(400, 340, 200, 120, Rgba { 30, 70, 50, 255 });
    return canvas.png();
}

// clang-format off
constexpr DemoText kOfferTexts[] = {
    { "ui", "NeedMoreTCPopup", "title", { "购买时光水晶", "購買時光水晶" } },
    { "ui", "NeedMoreTCPopup", "subtitle", { "购买时光水晶，或请好友帮忙。", "購買時光水晶，或請好友幫忙。" } },
    { "ui", "NeedMoreTCPopup", "leftheader", { "购买水晶", "購買水晶" } },
    { "ui", "NeedMoreTCPopup", "leftsubheader", { "用金币换取时光水晶", "用金幣換取時光水晶" } },
    { "ui", "NeedMoreTCPopup", "tierTitle", { "%d个水晶 售价%d", "%d個水晶 售價%d" } },
    { "ui", "NeedMoreTCPopup", "rightheader", { "请好友帮忙", "請好友幫忙" } },
    { "ui", "NeedMoreTCPopup", "rightsubheader", { "向邻居索取时光水晶，他们送来的水晶会放进你的仓库。", "向鄰居索取時光水晶，他們送來的水晶會放進你的倉庫。" } },
    { "ui", "tclockedchapterpopup", "title", { "#missionname#尚未解锁", "#missionname#尚未解鎖" } },
    { "ui", "tclockedchapterpopup", "subtitle", { "完成#questnumber#个任务即可解锁", "完成#questnumber#個任務即可解鎖" } },
    { "ui", "tclockedchapterpopup", "unlockprogress", { "进度 #outof#", "進度 #outof#" } },
    { "ui", "tcchapterexpiredpopup", "title", { "时光章节已结束", "時光章節已結束" } },
    { "ui", "tcchapterexpiredpopup", "description", { "这个时光水晶章节的限时优惠已经结束，敬请期待下一次！", "這個時光水晶章節的限時優惠已經結束，敬請期待下一次！" } },
    { "ui", "FeaturedAdChapter", "time_crystal_chapter_title", { "时光水晶章节%%限时开放", "時光水晶章節%%限時開放" } },
    { "ui", "FeaturedAdChapter", "featured_chapter_title", { "精选章节%%限时特惠", "精選章節%%限時特惠" } },
    { "ui", "FeaturedAdChapter", "featured_chapter_offer_expire_text", { "优惠剩余时间", "優惠剩餘時間" } },
    { "ui", "FeaturedAdChapter", "featured_chapter_buy_text", { "%gold%金币购买", "%gold%金幣購買" } },
    { "ui", "FeaturedAdChapter", "crystal_chapter_buy_text", { "%gold%水晶解锁", "%gold%水晶解鎖" } },
    { "ui", "FeaturedAdChapter", "unlocked_popup_title", { "章节已解锁！", "章節已解鎖！" } },
    { "ui", "FeaturedAdChapter", "unlocked_popup_desc", { "新的章节已经开放，快去探索吧！", "新的章節已經開放，快去探索吧！" } },
    { "ui", "FeaturedAdChapter", "unlocked_popup_btn_text", { "马上玩", "馬上玩" } },
    { "ui", "bonus_story_time_crystal", "text", { "精通这个章节可获得兵马俑。", "精通這個章節可獲得兵馬俑。" } },
    { "ui", "bonus_story_lantern_festival", "text", { "精通这个章节可获得金色喷泉。", "精通這個章節可獲得金色噴泉。" } },
};
// clang-format on

} // namespace

std::span<const DemoText> DemoOffers::texts()
{
    // The span points into a constexpr table at namespace scope, so it stays valid after the call.
    return kOfferTexts;
}

Status DemoOffers::addTo(ContentBuilder& builder)
{
    const std::string folder = std::string(kBundleFolder) + "/";
    const std::pair<std::string, std::string> files[] = {
        { "icon_TC_tab.png", crystalTabIcon() },
        { "btn_buy_TC_chapter.png", crystalBuyButton() },
    };
    for (const auto& [name, bytes] : files)
        if (Status added = builder.addFile(folder + name, bytes); !added)
            return added;
    // The story's name becomes part of the asset key, so renaming a story moves its background as
    // well.
    for (const DemoStory& story : demoStories())
        if (Status added = builder.addAsset(
                "Chapters/" + std::string(story.name) + "_background.png", chapterBackground(story.stid));
            !added)
            return added;
    return {};
}

} // namespace tessaly::content
