/*
 * Draws the pictures of the scene selection and the panels around it, and holds those panels'
 * texts. Small helpers paint one motif each and return PNG bytes; addTo stores the scene
 * thumbnails as assets and the remaining pictures as bundle files, then adds one tutorial reply.
 * The texts take a different way: texts() hands out the table and addTo does not write it, so the
 * caller has to. Colours and sizes are passed to the shared helpers, which lets one shape serve
 * several files, such as medals and ribbons.
 */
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
constexpr int kTutorialSceneSid = 28;

std::string thumbnail(int sid)
{
    // The remainder keeps the value between 40 and 199, so it fits a byte and never gets too dark
    // or too bright: scene 28 gives 1036 % 160 = 76 and so 116. The same scene number always
    // yields the same picture.
    const auto c = static_cast<std::uint8_t>(40 + (sid * 37) % 160);
    PngCanvas canvas(216, 130);
    canvas.verticalGradient(Rgba { 90, c, 200, 255 }, Rgba { 250, 220, c, 255 });
    // The cast keeps the low byte. Up to scene 27 the green grows with the number; scene 28
    // reaches 260 and becomes 4.
    canvas.fillRect(0, 90, 216, 40, Rgba { 60, static_cast<std::uint8_t>(120 + sid * 5), 60, 255 });
    // The sun's centre stays between x = 40 and 169, so its radius of 16 fits within the width;
    // scene 28 puts it at 144. It is drawn before the house, so the roof covers it where they
    // meet.
    canvas.fillEllipse(40 + (sid * 13) % 130, 34, 16, 16, Rgba { 255, 230, 120, 255 });
    canvas.fillRect(120, 60, 60, 34, Rgba { 180, 60, 50, 255 });
    canvas.fillTriangle(112, 62, 188, 62, 150, 36, Rgba { 120, 40, 40, 255 });
    return canvas.png();
}

std::string ribbon(int width, int height, Rgba colour)
{
    PngCanvas canvas(width, height);
    // The band takes the upper two thirds and the two triangles form the tails. For 42 by 60 the
    // band ends at y = 40, the tails reach down to y = 60 at the outer edges, and the notch
    // between them has its tip at (21, 40).
    canvas.fillRect(0, 0, width, height * 2 / 3, colour);
    canvas.fillTriangle(0, height * 2 / 3, width / 2, height * 2 / 3, 0, height, colour);
    canvas.fillTriangle(width / 2, height * 2 / 3, width, height * 2 / 3, width, height, colour);
    return canvas.png();
}

// A flat button face with a rim.
std::string plate(int width, int height, Rgba colour, Rgba rim)
{
    PngCanvas canvas(width, height);
    // The rim colour fills the whole plate and the face is laid over it, three pixels in on each
    // side, so both dimensions must be larger than 6. A plate of 160 by 44 has a face of 154 by
    // 38.
    canvas.fillRect(0, 0, width, height, rim);
    canvas.fillRect(3, 3, width - 6, height - 6, colour);
    return canvas.png();
}

std::string disc(int size, Rgba colour, Rgba rim)
{
    PngCanvas canvas(size, size);
    // The larger disc in the rim colour goes first, and the smaller one leaves three pixels of it
    // showing. A size of 32 gives radii of 16 and 13; the size must be above 6 for a face to
    // remain.
    canvas.fillEllipse(size / 2, size / 2, size / 2, size / 2, rim);
    canvas.fillEllipse(size / 2, size / 2, size / 2 - 3, size / 2 - 3, colour);
    return canvas.png();
}

// The play button an enlarged phone tile shows: a green disc with a white triangle pointing right.
std::string playButton()
{
    constexpr int kSize = 60;
    PngCanvas canvas(kSize, kSize);
    canvas.fillEllipse(kSize / 2, kSize / 2, kSize / 2, kSize / 2, Rgba { 240, 200, 90, 255 });
    canvas.fillEllipse(kSize / 2, kSize / 2, kSize / 2 - 4, kSize / 2 - 4, Rgba { 58, 138, 58, 255 });
    // The corners average to (30, 30), the centre of the disc, which makes the triangle look
    // centred although its box is not.
    canvas.fillTriangle(22, 16, 22, 44, 46, 30, Rgba { 255, 255, 255, 255 });
    return canvas.png();
}

std::string star(Rgba colour)
{
    PngCanvas canvas(60, 60);
    // Two overlapping triangles stand in for a star: a tall one pointing up gives the top and the
    // feet, a wide one pointing down gives the two arms.
    canvas.fillTriangle(30, 2, 12, 56, 48, 56, colour);
    canvas.fillTriangle(2, 22, 58, 22, 30, 44, colour);
    return canvas.png();
}

// Three friends side by side, the one in the middle in front: the add-neighbours popup's picture.
std::string neighboursPicture()
{
    PngCanvas canvas(152, 148);
    const Rgba colours[] = { { 90, 160, 220, 255 }, { 230, 140, 90, 255 }, { 110, 190, 120, 255 } };
    // The order is left, right, middle. The middle figure must be painted last so that it overlaps
    // the other two, and colours follows the same order.
    const int centres[] = { 36, 116, 76 };
    for (int i = 0; i < 3; ++i) {
        const int x = centres[i];
        // The front figure stands 14 pixels lower than the two behind it. Head and body are both
        // placed from this value, so they move together.
        const int top = i == 2 ? 40 : 26;
        canvas.fillEllipse(x, top + 20, 17, 19, Rgba { 250, 215, 180, 255 });
        canvas.fillEllipse(x, top + 84, 30, 40, colours[i]);
    }
    return canvas.png();
}

std::string check()
{
    PngCanvas canvas(35, 35);
    canvas.fillEllipse(17, 17, 17, 17, Rgba { 40, 140, 60, 255 });
    // The two triangles share the edge from (15, 19) to (15, 27) and join into one tick: the short
    // stroke to the left, the long one up to the right.
    canvas.fillTriangle(7, 17, 15, 27, 15, 19, Rgba { 255, 255, 255, 255 });
    canvas.fillTriangle(15, 27, 28, 9, 15, 19, Rgba { 255, 255, 255, 255 });
    return canvas.png();
}

std::string crystal()
{
    PngCanvas canvas(36, 36);
    // Two triangles share the edge at y = 16: a light one above as the upper facet, a darker one
    // below that runs to the point.
    canvas.fillTriangle(18, 2, 4, 16, 32, 16, Rgba { 170, 220, 255, 255 });
    canvas.fillTriangle(4, 16, 32, 16, 18, 34, Rgba { 90, 160, 230, 255 });
    return canvas.png();
}

std::string panelBackground()
{
    PngCanvas canvas(612, 436);
    canvas.verticalGradient(Rgba { 70, 50, 110, 255 }, Rgba { 40, 28, 70, 255 });
    // Dashes two pixels wide at every fourth pixel form a trim along the top and bottom. The lower
    // row starts at 430 because the panel is 436 high and the dashes are 6.
    for (int x = 0; x < 612; x += 4) {
        canvas.fillRect(x, 0, 2, 6, Rgba { 242, 207, 107, 255 });
        canvas.fillRect(x, 430, 2, 6, Rgba { 242, 207, 107, 255 });
    }
    return canvas.png();
}

// clang-format off
constexpr DemoText kSelectTexts[] = {
    { "panel", "SceneSelectorPanel", "a1", { "选择一个场景开始寻宝", "選擇一個場景開始尋寶" } },
    { "panel", "SceneSelectorPanel", "a2", { "精选章节", "精選章節" } },
    { "panel", "SceneSelectorPanel", "a3", { "主线故事", "主線故事" } },
    { "panel", "SceneSelectorPanel", "a4", { "时光水晶", "時光水晶" } },
    { "panel", "SceneSelectorPanel", "a5", { "章", "章" } },
    { "ui", "TiledSceneSelectPanel", "title", { "时光之旅", "時光之旅" } },
    { "ui", "TiledSceneSelectPanel", "unlockat", { "声望%numRep%解锁", "聲望%numRep%解鎖" } },
    { "ui", "TiledSceneSelectPanel", "unlockForGold", { "%numGold%金币解锁", "%numGold%金幣解鎖" } },
    { "ui", "TiledSceneSelectPanel", "premiumScene", { "高级场景", "高級場景" } },
    { "ui", "TiledSceneSelectPanel", "RemainingQuestText", { "还差#numquests#个任务", "還差#numquests#個任務" } },
    { "ui", "TiledSceneSelectPanel", "points_to_achieve", { "再得%numPoints%分升星", "再得%numPoints%分升星" } },
    { "ui", "TiledSceneSelectPanel", "four_star_completed", { "已获四星！", "已獲四星！" } },
    { "ui", "TiledSceneSelectPanel", "starNum", { "%numStars% / %totalStars%", "%numStars% / %totalStars%" } },
    { "ui", "TiledSceneSelectPanel", "TimeExpiredTitle", { "已过期", "已過期" } },
    { "ui", "TiledSceneSelectPanel", "TimeExpiredMsg", { "优惠已经结束", "優惠已經結束" } },
    { "ui", "SceneSelectPanel", "featuredComingSoon", { "精选章节即将推出", "精選章節即將推出" } },
    { "ui", "SceneSelectPanel", "timeCrystalComingSoon", { "时光水晶章节即将推出", "時光水晶章節即將推出" } },
    { "ui", "FeaturedAdChapter", "buy", { "购买章节", "購買章節" } },
    { "ui", "MissionUnlockConfirmation", "title", { "新场景解锁！", "新場景解鎖！" } },
    { "ui", "NotEnoughText", "crowns_title", { "金币不足", "金幣不足" } },
    { "ui", "NotEnoughText", "crowns_desc", { "你的金币不够了，要去补充一些吗？", "你的金幣不夠了，要去補充一些嗎？" } },
    { "ui", "LockedScenePopup", "heading", { "场景尚未解锁", "場景尚未解鎖" } },
    { "ui", "LockedScenePopup", "description1", { "你还需要%numReputation%点声望才能进入这个场景", "你還需要%numReputation%點聲望才能進入這個場景" } },
    { "ui", "LockedScenePopup", "description2", { "也可以花%goldString%金币立即解锁。", "也可以花%goldString%金幣立即解鎖。" } },
    { "ui", "LockedScenePopup", "description3", { "花%goldString%金币立即解锁这个场景。", "花%goldString%金幣立即解鎖這個場景。" } },
    { "ui", "LockedScenePopup", "unlock", { "解锁", "解鎖" } },
    { "ui", "LockedScenePopup", "okay", { "好的", "好的" } },
    { "ui", "LockedScenePopup", "cancel", { "取消", "取消" } },
    { "panel", "LockScenePopUp", "a1", { "取消", "取消" } },
    { "panel", "SceneLockPopup", "a1", { "你的金币", "你的金幣" } },
    { "panel", "SceneTile", "a1", { "完成", "完成" } },
    { "panel", "FinalScorePanel", "a1", { "最终得分", "最終得分" } },
    { "panel", "FinalScorePanel", "a2", { "获得奖励", "獲得獎勵" } },
    { "panel", "FinalScorePanel", "a3", { "好友排行", "好友排行" } },
    { "panel", "FinalScorePanel", "a4", { "时间奖励", "時間獎勵" } },
    { "panel", "FinalScorePanel", "a5", { "场景完成", "場景完成" } },
    { "panel", "FinalScorePanel", "a6", { "技巧奖励", "技巧獎勵" } },
    { "panel", "FinalScorePanel", "a7", { "返回花园", "返回花園" } },
    { "panel", "FinalScorePanel", "a8", { "告诉好友", "告訴好友" } },
    { "panel", "FinalScorePanel", "a9", { "再玩一次", "再玩一次" } },
    { "panel", "FinalScorePanel", "a10", { "预览", "預覽" } },
    // The replay of a time-crystal scene with its two costs: energy ("%@", its icon in the blanks) and crystals ("%d").
    { "panel", "FinalScorePanel", "a11", { "再玩 %@        和 %d", "再玩 %@        和 %d" } },
    { "panel", "ChallengeViewPopup", "a1", { "发起挑战", "發起挑戰" } },
    { "panel", "ChallengeViewPopup", "a2", { "挑战", "挑戰" } },
    { "panel", "ChallengeViewPopup", "a3", { "取消", "取消" } },
    { "panel", "ChallengeViewPopup", "a4", { "向", "向" } },
    { "panel", "ChallengeViewPopup", "a5", { "发起挑战，看谁的分数更高！", "發起挑戰，看誰的分數更高！" } },
    { "panel", "NewScenePopup", "a1", { "你的声望足够了！", "你的聲望足夠了！" } },
    { "panel", "NewScenePopup", "a2", { "解锁新场景", "解鎖新場景" } },
    { "panel", "NewScenePopup", "a3", { "等一等", "等一等" } },
    { "panel", "NewScenePopup", "a4", { "立即完成", "立即完成" } },
    { "panel", "NewScenePopup", "a5", { "太棒了！", "太棒了！" } },
    { "panel", "NewScenePopup", "a6", { "完成建造就能获得足够的声望", "完成建造就能獲得足夠的聲望" } },
    { "panel", "NewScenePopup", "a7", { "解锁%@", "解鎖%@" } },
    { "panel", "NewScenePopup", "a8", { "新的场景已经解锁！", "新的場景已經解鎖！" } },
};
// clang-format on

} // namespace

std::span<const DemoText> DemoSceneSelectPictures::texts()
{
    // The span refers to a constant array with static storage, so it stays valid after the call.
    // The %...% and #...# marks in the texts are placeholders and must be the same in both
    // languages.
    return kSelectTexts;
}

Status DemoSceneSelectPictures::addTo(ContentBuilder& builder)
{
    // The file is named after the scene, but the picture depends on its number, so renaming a
    // scene moves its thumbnail without changing it.
    for (const DemoScene& scene : demoScenes())
        if (Status added
            = builder.addAsset(std::string(kThumbnailFolder) + std::string(scene.name) + ".jpg", thumbnail(scene.sid));
            !added)
            return added;
    const std::string folder = std::string(kBundleFolder) + "/";
    // The tutorial scene's thumbnail comes with the application, as its scene does: the tile asks
    // for "bundle_NAME.jpg", which the stream manager reads as "NAME.jpg" from the resources.
    if (const DemoScene* tutorial = findDemoScene(kTutorialSceneSid)) {
        if (Status added = builder.addFile(folder + std::string(tutorial->name) + ".jpg", thumbnail(tutorial->sid));
            !added)
            return added;
    }
    // Shared by several pictures below; changing one recolours each file that uses it.
    const Rgba red { 200, 40, 40, 255 }, gold { 240, 200, 90, 255 }, blue { 70, 110, 200, 255 };
    // The pictures are drawn while this array is built, so the drawing is finished before the
    // first file is added. Names are relative to the bundle folder and may hold a subfolder: the
    // labels under "zh_cn/" have a different colour from those of the same name beside it.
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
        { "img_addNeighbors.png", neighboursPicture() },
        { "btn_green24x24.png", disc(24, Rgba { 60, 150, 60, 255 }, Rgba { 30, 90, 30, 255 }) },
        { "scene_btn_play.png", playButton() },
        { "bg_popup612x436.png", panelBackground() },
        { "icon_timeCrystal.png", crystal() },
        // The leaderboard's list buttons and the traditional edition's like button.
        { "_btn_red_sml_2x.png", plate(160, 44, Rgba { 190, 50, 50, 255 }, Rgba { 240, 200, 90, 255 }) },
        { "_btn_like_tw.png", disc(48, Rgba { 70, 110, 200, 255 }, Rgba { 240, 200, 90, 255 }) },
    };
    // The first failure ends the method with its status; files added before it stay in the
    // builder, and the reply below is then not added.
    for (const auto& [name, bytes] : files)
        if (Status added = builder.addFile(folder + name, bytes); !added)
            return added;
    // A table with a single entry, because addReplies takes a list of command and value pairs.
    const std::pair<ServerCommand, Value> replies[] = {
        { ServerCommand::UserUpdateTutorialStage, keyed({ { "dataVO", keyed({ { "status", 1 } }) } }) },
    };
    return DemoGameData::addReplies(builder, replies);
}

} // namespace tessaly::content
