/*
 * Draws the tutorial's pictures in code, holds the wording of its steps and writes the starting
 * state of its player. Each picture helper paints one PngCanvas from back to front, so later
 * shapes cover earlier ones, and returns the encoded PNG as a string. DemoTutorial::addTo passes
 * the pictures and then the player's JSON to the builder and stops at the first add that fails.
 * The texts take another way: addTo leaves them out, and callers fetch them through
 * DemoTutorial::texts().
 */
#include "DemoTutorial.h"

#include "ContentLayout.h"
#include "PngCanvas.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace tessaly::content {

namespace {

// The standing guide and the quest button's face both use the ink, skin, hair and shaded robe
// colours, so a change here keeps the two pictures alike.
constexpr Rgba kTutorialInk { 74, 44, 18 };
constexpr Rgba kTutorialCream { 255, 248, 228 };
// The two golds make the borders of the bubbles and the quest button's ring: the dark one is
// filled first and larger, the light one inside it, and the dark edge is the difference in size.
constexpr Rgba kTutorialRim { 242, 207, 107 };
constexpr Rgba kTutorialRimShade { 176, 118, 34 };
constexpr Rgba kTutorialSkin { 246, 214, 176 };
constexpr Rgba kTutorialRobe { 46, 110, 96 };
constexpr Rgba kTutorialRobeShade { 28, 78, 66 };
constexpr Rgba kTutorialHair { 236, 236, 230 };

// The guide, an old time traveller with goggles on his cap; thinking, his hand is at his chin
// and three bubbles rise beside his head.
std::string tutorialGuide(bool thinking)
{
    PngCanvas canvas(300, 400);
    canvas.fillTriangle(40, 400, 100, 190, 100, 400, kTutorialRobeShade);
    canvas.fillTriangle(260, 400, 200, 190, 200, 400, kTutorialRobeShade);
    // The body runs from x 96 to 204, 4 pixels over the upright edges of the side triangles at 100
    // and 200, so no seam shows. It ends at the picture's bottom edge (186 + 214 = 400).
    canvas.fillRect(96, 186, 108, 214, kTutorialRobe);
    canvas.fillRoundedRect(66, 180, 168, 64, 28, kTutorialRobe);
    canvas.fillTriangle(120, 182, 150, 182, 150, 256, kTutorialCream);
    canvas.fillTriangle(180, 182, 150, 182, 150, 256, kTutorialRobeShade);
    canvas.fillRect(86, 292, 128, 20, kTutorialRim);
    // A pocket watch on its chain.
    canvas.fillEllipse(176, 340, 16, 16, kTutorialRimShade);
    canvas.fillEllipse(176, 340, 11, 11, kTutorialCream);
    canvas.fillRect(175, 330, 2, 10, kTutorialInk);
    // The pose is chosen twice: the arm here, before the head, and the bubbles at the end. The
    // resting hand is painted after the watch and ends at x 174 (150 + 24), so it covers the
    // watch's left part but stops short of the pointer at 175.
    if (thinking) {
        canvas.fillTriangle(96, 330, 170, 220, 190, 232, kTutorialRobeShade);
        canvas.fillEllipse(176, 206, 17, 15, kTutorialSkin);
    } else {
        canvas.fillEllipse(104, 330, 42, 24, kTutorialRobeShade);
        canvas.fillEllipse(150, 334, 24, 14, kTutorialSkin);
    }
    // Head, beard and cap.
    canvas.fillRect(138, 158, 24, 30, kTutorialSkin);
    canvas.fillEllipse(100, 112, 10, 14, kTutorialSkin);
    canvas.fillEllipse(200, 112, 10, 14, kTutorialSkin);
    canvas.fillEllipse(150, 108, 50, 58, kTutorialSkin);
    canvas.fillTriangle(114, 140, 186, 140, 150, 206, kTutorialHair);
    // The mouth must follow the beard. The beard's flat top is at y 140 and the mouth spans 136 to
    // 148, so in the other order its lower part would vanish.
    canvas.fillEllipse(150, 142, 16, 6, Rgba { 180, 90, 80 });
    canvas.fillEllipse(132, 104, 6, 7, kTutorialInk);
    canvas.fillEllipse(168, 104, 6, 7, kTutorialInk);
    canvas.fillRect(120, 90, 22, 4, kTutorialHair);
    canvas.fillRect(158, 90, 22, 4, kTutorialHair);
    canvas.fillEllipse(150, 52, 58, 22, kTutorialRobeShade);
    canvas.fillRect(96, 40, 108, 16, kTutorialRobeShade);
    // Goggles on the cap.
    canvas.fillEllipse(128, 44, 15, 13, kTutorialRimShade);
    canvas.fillEllipse(172, 44, 15, 13, kTutorialRimShade);
    canvas.fillEllipse(128, 44, 10, 8, Rgba { 150, 210, 230 });
    canvas.fillEllipse(172, 44, 10, 8, Rgba { 150, 210, 230 });
    if (thinking) {
        // The bubbles grow as they rise. The last one reaches x 292 and y 2, so it just fits the
        // 300 pixel wide canvas.
        canvas.fillEllipse(228, 70, 8, 8, kTutorialCream);
        canvas.fillEllipse(248, 44, 12, 12, kTutorialCream);
        canvas.fillEllipse(276, 16, 16, 14, kTutorialCream);
    }
    return canvas.png();
}

// A speech bubble with its tail toward the guide on the left; the box form is a plain card.
std::string tutorialBubble(bool box)
{
    PngCanvas canvas(480, 284);
    if (box) {
        // Each layer is inset by 6 pixels on every side (480 - 12 = 468, 284 - 12 = 272), which
        // leaves two borders of 6 pixels along the edges.
        canvas.fillRoundedRect(0, 0, 480, 284, 18, kTutorialRimShade);
        canvas.fillRoundedRect(6, 6, 468, 272, 14, kTutorialRim);
        canvas.fillRoundedRect(12, 12, 456, 260, 10, kTutorialCream);
        return canvas.png();
    }
    // The dark tail goes first so that the body covers its upper part. The body leaves 20 pixels
    // free on the left and 34 below (284 - 250) for the tail.
    canvas.fillTriangle(0, 276, 60, 200, 110, 230, kTutorialRimShade);
    canvas.fillRoundedRect(20, 0, 460, 250, 40, kTutorialRimShade);
    canvas.fillRoundedRect(26, 6, 448, 238, 36, kTutorialRim);
    canvas.fillRoundedRect(32, 12, 436, 226, 32, kTutorialCream);
    // The cream tail must come last: it crosses the gold and dark edges between y 238 and 250 and
    // so opens the border into the tail. Painted before the body, it would be cut off by a closed
    // outline.
    canvas.fillTriangle(10, 266, 62, 208, 100, 228, kTutorialCream);
    return canvas.png();
}

// The face is inset by 3 pixels at the top and sides but by 5 at the bottom (46 - 3 - 38), which
// leaves a thicker lower edge in the shade colour.
std::string tutorialButton(Rgba face, Rgba shade)
{
    PngCanvas canvas(130, 46);
    canvas.fillRoundedRect(0, 0, 130, 46, 16, shade);
    canvas.fillRoundedRect(3, 3, 124, 38, 13, face);
    canvas.fillRect(16, 8, 98, 6, Rgba { 255, 255, 255, 70 });
    return canvas.png();
}

// The guide's face in a gold ring with an exclamation mark: a new quest.
std::string tutorialQuestButton()
{
    PngCanvas canvas(100, 100);
    canvas.fillEllipse(50, 50, 48, 48, kTutorialRimShade);
    canvas.fillEllipse(50, 50, 43, 43, kTutorialRim);
    canvas.fillEllipse(50, 54, 34, 36, kTutorialSkin);
    canvas.fillTriangle(30, 66, 70, 66, 50, 94, kTutorialHair);
    canvas.fillEllipse(50, 26, 34, 12, kTutorialRobeShade);
    canvas.fillEllipse(40, 50, 4, 5, kTutorialInk);
    canvas.fillEllipse(60, 50, 4, 5, kTutorialInk);
    // The badge spans x 70 to 98 and y 4 to 32, inside the picture's corner. The mark's stroke
    // ends at y 21 and its dot begins at 24; the gap of 3 pixels keeps them apart.
    canvas.fillEllipse(84, 18, 14, 14, Rgba { 200, 40, 30 });
    canvas.fillRect(82, 8, 5, 13, kTutorialCream);
    canvas.fillRect(82, 24, 5, 4, kTutorialCream);
    return canvas.png();
}

// clang-format off
constexpr DemoText kTutorialTexts[] = {
    { "panel", "TutorialConversationController", "a3", { "继续", "繼續" } },
    { "tutorial", "TutorialStep_2_AlisterWelcome", "title", { "欢迎，时光旅人！", "歡迎，時光旅人！" } },
    { "tutorial", "TutorialStep_2_AlisterWelcome", "desc", { "我是时光学者扎扎德。这片花园从今天起属于你，让我们一起把它建成世上最美的花园吧！", "我是時光學者扎扎德。這片花園從今天起屬於你，讓我們一起把它建成世上最美的花園吧！" } },
    { "tutorial", "TutorialStep_3_ChangeGardenNameAvatar", "title", { "给花园起个名字", "給花園起個名字" } },
    { "tutorial", "TutorialStep_3_ChangeGardenNameAvatar", "desc", { "点击上方的花园名称，取一个好听的名字，再选一个头像。", "點擊上方的花園名稱，取一個好聽的名字，再選一個頭像。" } },
    { "tutorial", "TutorialStep_5_AlisterWelcome2", "title", { "好名字！", "好名字！" } },
    { "tutorial", "TutorialStep_5_AlisterWelcome2", "desc", { "现在，让我们坐上时光机，去远方寻找失落的宝物。", "現在，讓我們坐上時光機，去遠方尋找失落的寶物。" } },
    { "tutorial", "TutorialStep_6_TapTimeMachine", "title", { "出发吧！", "出發吧！" } },
    { "tutorial", "TutorialStep_6_TapTimeMachine", "desc", { "点击时光机，用时光能量开启旅程。", "點擊時光機，用時光能量開啟旅程。" } },
    { "tutorial", "TutorialStep_7_SceneSelectArrow", "title", { "选择场景", "選擇場景" } },
    { "tutorial", "TutorialStep_7_SceneSelectArrow", "desc", { "点击第一个场景：吉萨河畔。", "點擊第一個場景：吉薩河畔。" } },
    { "tutorial", "TutorialStep_8_AlisterIntro", "title", { "我们到了！", "我們到了！" } },
    { "tutorial", "TutorialStep_8_AlisterIntro", "desc", { "这里藏着许多古老的物品。找到清单上的东西，就能获得经验和银币。", "這裡藏著許多古老的物品。找到清單上的東西，就能獲得經驗和銀幣。" } },
    { "tutorial", "TutorialStep_9_AlisterIntro2", "title", { "仔细看", "仔細看" } },
    { "tutorial", "TutorialStep_9_AlisterIntro2", "desc", { "连续快速找到物品，还能得到连击奖励！", "連續快速找到物品，還能得到連擊獎勵！" } },
    { "tutorial", "TutorialStep_10_HogIntro", "title", { "找到双翼飞机", "找到雙翼飛機" } },
    { "tutorial", "TutorialStep_10_HogIntro", "desc", { "点击场景里的双翼飞机。", "點擊場景裡的雙翼飛機。" } },
    { "tutorial", "TutorialStep_11_HogIntro2", "title", { "干得好！", "幹得好！" } },
    { "tutorial", "TutorialStep_11_HogIntro2", "desc", { "把清单上剩下的物品都找出来吧。", "把清單上剩下的物品都找出來吧。" } },
    { "tutorial", "TutorialStep_12_AlisterCongrats", "title", { "了不起！", "了不起！" } },
    { "tutorial", "TutorialStep_12_AlisterCongrats", "desc", { "你找到了所有物品，真是天生的寻宝人。", "你找到了所有物品，真是天生的尋寶人。" } },
    { "tutorial", "TutorialStep_13_AlisterHmmmm", "title", { "嗯……", "嗯……" } },
    { "tutorial", "TutorialStep_13_AlisterHmmmm", "desc", { "这些宝物该放在哪里呢？回花园去看看吧。", "這些寶物該放在哪裡呢？回花園去看看吧。" } },
    { "tutorial", "TutorialStep_14_AlisterGardenIntro", "title", { "回到花园", "回到花園" } },
    { "tutorial", "TutorialStep_14_AlisterGardenIntro", "desc", { "在花园里建造古迹和装饰，花园的声望就会提高。", "在花園裡建造古蹟和裝飾，花園的聲望就會提高。" } },
    { "tutorial", "TutorialStep_15_AlisterGardenIntro2", "title", { "声望", "聲望" } },
    { "tutorial", "TutorialStep_15_AlisterGardenIntro2", "desc", { "声望越高，能去的地方就越多。", "聲望越高，能去的地方就越多。" } },
    { "tutorial", "kTutorialStep_17_NewQuestReady", "title", { "新任务", "新任務" } },
    { "tutorial", "kTutorialStep_17_NewQuestReady", "desc", { "有新任务了！点击左边的任务图标。", "有新任務了！點擊左邊的任務圖示。" } },
    { "tutorial", "TutorialStep_17_AlisterGardenIntro3", "title", { "让我想想……", "讓我想想……" } },
    { "tutorial", "TutorialStep_17_AlisterGardenIntro3", "desc", { "一座阿努比斯像一定很适合你的花园。", "一座阿努比斯像一定很適合你的花園。" } },
    { "tutorial", "TutorialStep_18_Quest1", "qTitle", { "第一件文物", "第一件文物" } },
    { "tutorial", "TutorialStep_18_Quest1", "action1Text", { "购买一座阿努比斯像", "購買一座阿努比斯像" } },
    { "tutorial", "TutorialStep_18_Quest1", "action2Text", { "提高花园的声望", "提高花園的聲望" } },
    { "tutorial", "TutorialStep_19_BuildIconArrow", "title", { "建造", "建造" } },
    { "tutorial", "TutorialStep_19_BuildIconArrow", "desc", { "点击建造按钮，打开商店。", "點擊建造按鈕，打開商店。" } },
    { "tutorial", "kTutorialStep_19_BuildIconArrow2ArtEffects", "title", { "文物", "文物" } },
    { "tutorial", "kTutorialStep_19_BuildIconArrow2ArtEffects", "desc", { "打开文物页。", "打開文物頁。" } },
    { "tutorial", "kTutorialStep_20_AnubisArrow_Part1", "title", { "阿努比斯像", "阿努比斯像" } },
    { "tutorial", "kTutorialStep_20_AnubisArrow_Part1", "desc", { "点击购买阿努比斯像。", "點擊購買阿努比斯像。" } },
    { "tutorial", "kTutorialStep_20_AnubisArrow_Part2", "title", { "放置", "放置" } },
    { "tutorial", "kTutorialStep_20_AnubisArrow_Part2", "desc", { "把它放在这里，再点击确定。", "把它放在這裡，再點擊確定。" } },
    { "tutorial", "kTutorialStep_20_AnubisArrow_Part3Stamp", "title", { "再放一座？", "再放一座？" } },
    { "tutorial", "kTutorialStep_20_AnubisArrow_Part3Stamp", "desc", { "可以再放一座，也可以取消。", "可以再放一座，也可以取消。" } },
    { "tutorial", "kTutorialStep_20_AnubisArrow_Part4Wait", "title", { "建造中", "建造中" } },
    { "tutorial", "kTutorialStep_20_AnubisArrow_Part4Wait", "desc", { "稍等片刻，工人们正在建造。", "稍等片刻，工人們正在建造。" } },
    { "tutorial", "TutorialStep_21_CompleteArrow", "title", { "完工！", "完工！" } },
    { "tutorial", "TutorialStep_21_CompleteArrow", "desc", { "点击这里完成建造。", "點擊這裡完成建造。" } },
    { "tutorial", "kTutorialStep_23_AlisterGardenIntro4Reputation", "title", { "声望提高了", "聲望提高了" } },
    { "tutorial", "kTutorialStep_23_AlisterGardenIntro4Reputation", "desc", { "新的建筑让花园更有名气，新的场景也解锁了。", "新的建築讓花園更有名氣，新的場景也解鎖了。" } },
    { "tutorial", "TutorialStep_23_AlisterGardenIntro4", "title", { "做得好！", "做得好！" } },
    { "tutorial", "TutorialStep_23_AlisterGardenIntro4", "desc", { "继续探索、建造，邀请朋友来做邻居吧。", "繼續探索、建造，邀請朋友來做鄰居吧。" } },
};
// clang-format on

} // namespace

// The span points into a constant table that lives as long as the program, so callers may keep it.
// Groups are lookup names and must stay exactly as written: "kTutorialStep_17_NewQuestReady" and
// "TutorialStep_17_AlisterGardenIntro3" differ in more than their endings.
std::span<const DemoText> DemoTutorial::texts()
{
    return kTutorialTexts;
}

Status DemoTutorial::addTo(ContentBuilder& builder)
{
    const std::string folder = std::string(kBundleFolder) + "/";
    // The whole array is built before the loop, so all seven pictures are drawn even if the first
    // add fails. The strings hold PNG bytes, which may include zeros, so their length must come
    // from the string and not from a terminator.
    const std::pair<const char*, std::string> files[] = {
        { "Zezadad_2.png", tutorialGuide(false) },
        { "Zezadad_7.png", tutorialGuide(true) },
        { "bg_bubble.png", tutorialBubble(false) },
        { "bg_boxBubble.png", tutorialBubble(true) },
        { "btn_bubble.png", tutorialButton(Rgba { 63, 143, 58 }, Rgba { 30, 90, 28 }) },
        { "btn_bubble2.png", tutorialButton(Rgba { 184, 84, 42 }, Rgba { 120, 50, 20 }) },
        { "quest_zezadad.png", tutorialQuestButton() },
    };
    // The first failure is returned as it is; the remaining pictures and the player file are then
    // not added.
    for (const auto& [name, bytes] : files)
        if (Status added = builder.addFile(folder + name, bytes); !added)
            return added;
    // A new player at the tutorial's start, under rules whose last stage the tutorial reaches.
    // Its garden has the time machine where the step that asks for it points (mid-garden, left
    // of the lotus pond; the paths and the bonsai that stood there moved to the corner), and its
    // first chapter opens with the tutorial's scene, under the scene list's first tile. Its
    // experience stands just below level 2, which the tutorial's scene reaches before the
    // level-up popup of step 15 announces it. Its garden is named in the edition it first plays;
    // it has played no scene and collected no daily bonus yet.
    const auto at = [](int mdid, int x, int y) {
        // The id is written as a number and the coordinates as strings: at(99, 3, 4) gives mdid
        // 99, loc_x "3" and loc_y "4".
        return nlohmann::ordered_json { { "mdid", mdid }, { "loc_x", std::to_string(x) },
            { "loc_y", std::to_string(y) } };
    };
    // In nlohmann's brace lists, a list made up of pairs that start with a string becomes an
    // object, and other lists become arrays. So "placed" is an array of four objects, while
    // "missionsFirst" is an object that maps "101" to the array [28]. The empty score list needs
    // the explicit array(), because empty braces would not give an array. Some numbers are quoted
    // and some are not, such as stage "10" beside xp 80, so take care to keep each form.
    const nlohmann::ordered_json player
        = { { "user",
                { { "xp", 80 }, { "tutorial_stage", "10" },
                    { "garden_name", { { "zh_cn", "晨曦花园" }, { "zh_tw", "晨曦花園" } } },
                    { "scene_scores", nlohmann::ordered_json::array() }, { "come_back_count", "0" } } },
              { "rules", { { "max_tutorial_stage", 17 } } },
              { "placed", { at(99, 3, 4), at(6, 0, 0), at(7, 1, 0), at(5, 0, 1) } },
              { "missionsFirst", { { "101", { 28 } } } } };
    // The ordered_json type keeps the keys in the order given above, and dump(1) indents by one
    // space per level. Unlike the pictures, this file is added without the bundle folder's prefix.
    return builder.addFile("players/tutorial.json", player.dump(1));
}

} // namespace tessaly::content
