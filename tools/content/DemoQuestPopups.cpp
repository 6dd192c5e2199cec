/*
 * Draws the quest popups' pictures in code, writes the help pages as HTML strings, and hands both
 * to a ContentBuilder through addTo. Each picture function paints its own canvas and returns the
 * PNG bytes, so the functions share only colour constants and can run in any order. Inside a
 * picture the order matters, because later shapes cover earlier ones. The help pages come from one
 * topic table in a simplified and a traditional edition, tied together by file names that helpFile
 * builds for both the assets and the links. The popup strings take a separate way out: texts()
 * exposes them and addTo does not write them.
 */
#include "DemoQuestPopups.h"

#include "ContentLayout.h"
#include "PngCanvas.h"

#include <array>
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

// What a character wears on the head; the quest icons draw the same faces small.
enum class Headwear { Cap, StrawHat, Buns, Bald, ScholarHat, Topknot };

// Filled by position in addTo, so the field order is part of its use: five colours, then the
// flags. The fields beard and armRaised are both bool, and swapping them would still compile. Add
// new fields at the end with a default, so that the existing initialisers keep their meaning.
struct CharacterLook {
    // The hat colour serves whatever the headwear needs: the flower for Buns, the tie for Topknot.
    // Bald draws nothing with it.
    Rgba robe, robeShade, sash, hair, hat;
    bool beard = false;
    bool armRaised = false;
    Headwear headwear = Headwear::Cap;
    bool glasses = false;
    bool teaCup = false;
};

// A story character from the waist up, facing the player; the left side of the picture looks
// toward the middle of the screen when it stands on the left.
std::string characterArt(const CharacterLook& look)
{
    // The figure is built around the axis x = 130, half the width, so a shape on one side has its
    // mirror at 260 - x. It is painted from back to front: robe, arms, hair behind, head, face,
    // headwear.
    PngCanvas canvas(260, 420);
    // Robe: shoulders widening to the bottom edge.
    canvas.fillTriangle(40, 420, 90, 190, 90, 420, look.robeShade);
    canvas.fillTriangle(220, 420, 170, 190, 170, 420, look.robeShade);
    // The body spans x 86 to 174, 4 pixels past the inner edges of the side triangles at 90 and
    // 170, so no gap shows between them.
    canvas.fillRect(86, 186, 88, 234, look.robe);
    canvas.fillRoundedRect(60, 180, 140, 60, 26, look.robe);
    // Crossed collar and sash.
    canvas.fillTriangle(100, 182, 130, 182, 130, 250, kPopupCream);
    canvas.fillTriangle(160, 182, 130, 182, 130, 250, look.robeShade);
    canvas.fillRect(76, 286, 108, 22, look.sash);
    // Arms: sleeves folded in front, or one raised in greeting.
    canvas.fillEllipse(92, 330, 40, 24, look.robeShade);
    // The folded pose needs both sleeves: they end at x 132 and start at x 128, and the hands
    // cover that meeting point. A raised arm replaces the right sleeve and leaves the folded hands
    // out.
    if (look.armRaised) {
        canvas.fillTriangle(176, 230, 206, 120, 226, 130, look.robeShade);
        canvas.fillEllipse(214, 116, 16, 18, kCharacterSkin);
    } else {
        canvas.fillEllipse(168, 330, 40, 24, look.robeShade);
        canvas.fillEllipse(130, 334, 22, 14, kCharacterSkin);
    }
    // The cup covers y 300 to 330 and the hands begin at y 320, so painting it after them makes it
    // stand in front. It is placed for the folded pose, so pair teaCup with armRaised = false.
    if (look.teaCup) {
        canvas.fillRoundedRect(112, 300, 36, 30, 8, Rgba { 250, 250, 245 });
        canvas.fillRect(114, 306, 32, 5, Rgba { 60, 140, 90 });
    }
    // Hair behind the head.
    if (look.headwear == Headwear::Buns) {
        canvas.fillEllipse(84, 58, 20, 20, look.hair);
        canvas.fillEllipse(176, 58, 20, 20, look.hair);
        // The long locks fall from y 110 to 190, over the shoulders that are already painted. The
        // head comes later and hides their inner part.
        canvas.fillEllipse(90, 150, 16, 40, look.hair);
        canvas.fillEllipse(170, 150, 16, 40, look.hair);
    }
    // Head, ears, face.
    canvas.fillRect(118, 158, 24, 30, kCharacterSkin);
    // The ears are centred on the face's left and right edges, 130 - 48 = 82 and 130 + 48 = 178.
    // The face goes on top and leaves just their outer halves visible.
    canvas.fillEllipse(82, 112, 10, 14, kCharacterSkin);
    canvas.fillEllipse(178, 112, 10, 14, kCharacterSkin);
    canvas.fillEllipse(130, 108, 48, 58, kCharacterSkin);
    // Side hair must follow the ears and face because it lies over both. The other styles get a
    // cap of hair down to y 82, which the headwear below partly covers.
    if (look.headwear == Headwear::Bald) {
        canvas.fillEllipse(80, 100, 8, 22, look.hair);
        canvas.fillEllipse(180, 100, 8, 22, look.hair);
    } else {
        canvas.fillEllipse(130, 60, 50, 22, look.hair);
    }
    canvas.fillEllipse(112, 104, 6, 7, kPopupInk);
    canvas.fillEllipse(148, 104, 6, 7, kPopupInk);
    canvas.fillRect(102, 90, 20, 4, look.hair);
    canvas.fillRect(138, 90, 20, 4, look.hair);
    // The opaque lenses paint over the eyes drawn above, so each pupil is drawn again with the
    // same size and centre. Radii 15 and 12 leave a frame 3 pixels wide.
    if (look.glasses) {
        for (int x : { 112, 148 }) {
            canvas.fillEllipse(x, 104, 15, 15, Rgba { 70, 60, 50 });
            canvas.fillEllipse(x, 104, 12, 12, Rgba { 225, 235, 240 });
            canvas.fillEllipse(x, 104, 6, 7, kPopupInk);
        }
        // The bridge runs from x 124 to 136 and overlaps the rims, which end at 127 and start
        // again at 133.
        canvas.fillRect(124, 102, 12, 3, Rgba { 70, 60, 50 });
    }
    canvas.fillEllipse(130, 138, 14, 6, Rgba { 190, 90, 80 });
    canvas.fillEllipse(100, 126, 9, 6, Rgba { 240, 170, 150 });
    canvas.fillEllipse(160, 126, 9, 6, Rgba { 240, 170, 150 });
    // The beard starts at y 146, just below the mouth's lower edge at 144, and its tip at y 196
    // hangs over the collar. That is why it comes after both.
    if (look.beard)
        canvas.fillTriangle(108, 146, 152, 146, 130, 196, look.hair);
    // Headwear goes last, over hair and forehead. The lowest shape here, the fringe of Buns, ends
    // at y 66 + 16 = 82, which keeps the brows at y 90 clear; a new style should stay above that
    // line too.
    switch (look.headwear) {
    case Headwear::Cap: // a round cap with a knot
        canvas.fillEllipse(130, 52, 56, 20, look.hat);
        canvas.fillRect(78, 44, 104, 14, look.hat);
        canvas.fillEllipse(130, 30, 12, 12, kPopupRim);
        break;
    case Headwear::StrawHat: // a wide brim and a low crown with a band
        canvas.fillEllipse(130, 56, 104, 18, look.hat);
        canvas.fillEllipse(130, 36, 46, 26, look.hat);
        canvas.fillRect(86, 44, 88, 8, Rgba { 170, 60, 40 });
        break;
    case Headwear::Buns: // a fringe and a flower
        canvas.fillEllipse(130, 66, 46, 16, look.hair);
        canvas.fillEllipse(172, 70, 10, 10, look.hat);
        canvas.fillEllipse(172, 70, 4, 4, kPopupRim);
        break;
    // Nothing sits on top; the side hair was painted together with the head.
    case Headwear::Bald: break;
    case Headwear::ScholarHat: // a black hat with wings
        canvas.fillRect(88, 22, 84, 36, look.hat);
        canvas.fillRect(50, 46, 160, 10, look.hat);
        break;
    case Headwear::Topknot: // a knot of hair tied on top
        canvas.fillEllipse(130, 28, 20, 16, look.hair);
        canvas.fillRect(122, 38, 16, 6, look.hat);
        break;
    }
    return canvas.png();
}

// The speech bubble: a cream card with a gold rim and a tail toward the speaker on the left.
std::string speechBubble()
{
    // The border comes from three nested cards, each inset by 6 pixels with a corner radius 4
    // smaller (30, 26, 22), which keeps the bands even around the corners.
    PngCanvas canvas(560, 210);
    canvas.fillTriangle(0, 206, 70, 150, 110, 176, kPopupRimShade);
    canvas.fillRoundedRect(20, 0, 540, 184, 30, kPopupRimShade);
    canvas.fillRoundedRect(26, 6, 528, 172, 26, kPopupRim);
    canvas.fillRoundedRect(32, 12, 516, 160, 22, kPopupCream);
    // Painted last so that the cream cuts through both border bands, between y 172 and 184, and
    // joins the tail to the card. Drawn before the cards, it would be closed off by their lower
    // edge.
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
    // The panel spans x 24 to 536 and covers the inner 16 pixels of both dark ends, so they seem
    // to pass behind it. They also reach y 70, 6 pixels below the panel's edge at 64.
    canvas.fillRoundedRect(24, 0, 512, 64, 12, kPopupRim);
    canvas.fillRoundedRect(30, 5, 500, 54, 10, red);
    return canvas.png();
}

// The ornament either side of a wonder: a golden pillar under a sunburst.
std::string wonderSymbols()
{
    PngCanvas canvas(80, 120);
    canvas.fillEllipse(40, 26, 26, 26, Rgba { 255, 220, 110 });
    // The rays go clockwise from straight up. For example, i = 1 gives (30, -30), up and right, i
    // = 4 gives (0, 30), straight down, and i = 6 gives (-30, 0), left. With the centre at y 26,
    // the upward tips land at y -4, so the drawing relies on the canvas clipping shapes at its
    // edge.
    for (int i = 0; i < 8; ++i) {
        const int dx = (i % 4 == 0) ? 0 : (i < 4 ? 30 : -30);
        const int dy = (i % 4 == 2) ? 0 : ((i == 0 || i == 1 || i == 7) ? -30 : 30);
        canvas.fillTriangle(40, 26, 40 + dx, 26 + dy, 40 + dx / 2 + 4, 26 + dy / 2 + 4, kPopupRim);
    }
    // The bright core follows the rays to hide the point where they meet.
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
    // The box starts at y 30 while the lid reaches y 38, so it covers the lid's rounded lower
    // corners and leaves a straight seam. The dark strip marks that seam, and the clasp and straps
    // go over it.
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
    // The winding knob ends at y 10 and the clock's rim begins at y 48 - 40 = 8, so the two
    // overlap and look attached.
    canvas.fillRect(36, 2, 18, 8, kPopupRimShade);
    canvas.fillTriangle(60, 20, 82, 6, 86, 16, Rgba { 220, 60, 40 });
    return canvas.png();
}

// The help pages' pictures: a garden under the sky for the index, and one for each topic.
constexpr Rgba kHelpSky { 126, 196, 236 };
constexpr Rgba kHelpGrass { 112, 178, 74 };
constexpr Rgba kHelpGrassShade { 78, 140, 52 };

std::string helpBanner()
{
    // The size is repeated in the img tag that helpIndex writes; change both together.
    PngCanvas canvas(640, 160, kHelpSky);
    // Both hills are centred below the 160-pixel canvas, so only their tops show, from y 100 down.
    // The grass strip from y 130 then levels the ground for the house and flowers.
    canvas.fillEllipse(120, 190, 220, 90, kHelpGrassShade);
    canvas.fillEllipse(470, 200, 260, 100, kHelpGrass);
    canvas.fillRect(0, 130, 640, 30, kHelpGrass);
    // A tea house with its roof.
    canvas.fillRect(268, 70, 104, 66, Rgba { 236, 214, 170 });
    canvas.fillTriangle(250, 74, 320, 30, 390, 74, Rgba { 176, 62, 44 });
    canvas.fillRect(308, 100, 24, 36, Rgba { 120, 72, 36 });
    // Flowers along the path.
    for (int i = 0; i < 9; ++i) {
        // Colours repeat every three flowers: pink, gold, white. The nine centres run from x 40 to
        // 600, inside the 640-pixel width.
        const Rgba petal = i % 3 == 0 ? Rgba { 236, 90, 120 } : i % 3 == 1 ? kPopupRim : Rgba { 250, 250, 250 };
        canvas.fillEllipse(40 + i * 70, 146, 9, 9, petal);
        canvas.fillEllipse(40 + i * 70, 146, 3, 3, kPopupRimShade);
    }
    canvas.fillEllipse(560, 40, 26, 26, Rgba { 255, 226, 120 });
    return canvas.png();
}

std::string helpScenesPicture()
{
    PngCanvas canvas(240, 160, kPopupCream);
    canvas.fillRoundedRect(20, 30, 90, 70, 10, Rgba { 200, 150, 90 });
    canvas.fillEllipse(170, 60, 34, 24, Rgba { 90, 150, 200 });
    canvas.fillTriangle(40, 140, 80, 110, 120, 140, Rgba { 176, 62, 44 });
    // The magnifying glass over what is sought.
    canvas.fillEllipse(150, 100, 42, 42, kPopupInk);
    canvas.fillEllipse(150, 100, 34, 34, Rgba { 220, 240, 250 });
    // The two near corners of the handle lie about 40 and 42 pixels from the lens centre, on the
    // rim between radii 34 and 42, so the handle can be drawn last without cutting into the glass.
    canvas.fillTriangle(176, 130, 186, 122, 232, 156, kPopupInk);
    return canvas.png();
}

std::string helpGardenPicture()
{
    PngCanvas canvas(240, 160, kHelpSky);
    canvas.fillRect(0, 100, 240, 60, kHelpGrass);
    canvas.fillRect(40, 60, 70, 50, Rgba { 236, 214, 170 });
    canvas.fillTriangle(30, 62, 75, 28, 120, 62, Rgba { 60, 120, 170 });
    canvas.fillRect(150, 70, 14, 40, Rgba { 120, 72, 36 });
    // The crown is centred on x 157, the middle of the trunk from 150 to 164, and covers the
    // trunk's top.
    canvas.fillEllipse(157, 60, 30, 28, kHelpGrassShade);
    for (int i = 0; i < 5; ++i)
        canvas.fillEllipse(20 + i * 48, 132, 8, 8, Rgba { 236, 90, 120 });
    return canvas.png();
}

std::string helpQuestsPicture()
{
    PngCanvas canvas(240, 160, kPopupCream);
    canvas.fillRoundedRect(40, 20, 160, 120, 12, kPopupRim);
    canvas.fillRoundedRect(50, 30, 140, 100, 8, Rgba { 255, 252, 240 });
    // Writing on the sheet: the line widths alternate between 108 and 78, which gives a ragged
    // right edge.
    for (int i = 0; i < 4; ++i)
        canvas.fillRect(66, 46 + i * 20, 108 - (i % 2) * 30, 6, kPopupInk);
    // The seal reaches x 220, past the card's right edge at 200, so it has to follow both layers
    // of the sheet.
    canvas.fillEllipse(196, 124, 24, 24, Rgba { 220, 60, 40 });
    canvas.fillEllipse(196, 124, 12, 12, kPopupRim);
    return canvas.png();
}

// One help page in either edition: a title, a picture, its paragraphs and links.
struct HelpTopic {
    // The pointers here and in the lines refer to string literals; the struct owns no text, so do
    // not fill it from temporary strings.
    const char* file; // without ".html"; the traditional page adds "_taiwan"
    const char* picture;
    // Written into the page's img tag; keep it equal to the canvas size in the function that draws
    // the picture.
    int pictureWidth, pictureHeight;
    // Index 0 is the simplified text and index 1 the traditional one, here and in each entry of
    // lines. The page builders pick with the same e.
    const char* title[2];
    std::vector<std::array<const char*, 2>> lines;
};

// Copied into the head of each page, so the pages need no separate stylesheet. The class names
// "topics" and "back" must match the markup in helpIndex and helpTopicPage.
const char* kHelpStyle = "body { background: #fff8e6; color: #4a2c12; margin: 24px 48px; font-size: 22px; }\n"
                         "h1 { color: #7a3e10; font-size: 34px; margin: 8px 0 16px 0; }\n"
                         "img { margin: 4px 0 8px 0; }\n"
                         "p { margin: 10px 0; }\n"
                         "ul.topics { list-style-type: none; padding: 0; margin: 18px 0; }\n"
                         "ul.topics li { margin: 12px 0; }\n"
                         "ul.topics a { display: block; padding: 12px 20px; background: #f3dfae; color: #5a2d0c;\n"
                         "  border-radius: 10px; text-decoration: none; font-size: 26px; }\n"
                         "a.back { color: #1a55b0; font-size: 22px; }\n";

// Used for both the stored names and the links, which keeps them in step: "HelpQuests" becomes
// "HelpQuests.html" or "HelpQuests_taiwan.html".
std::string helpFile(const char* file, bool simplified)
{
    return std::string(file) + (simplified ? "" : "_taiwan") + ".html";
}

// Leaves body and html open; the caller appends its content and closes them. The title is inserted
// unescaped, as are the paragraphs later, so the texts must already be valid HTML.
std::string helpHead(const char* title, bool simplified)
{
    return std::string("<!DOCTYPE html>\n<html lang=\"") + (simplified ? "zh-CN" : "zh-TW")
        + "\">\n<head><meta charset=\"UTF-8\"><title>" + title + "</title>\n<style>\n" + kHelpStyle
        + "</style></head>\n<body>\n<h1>" + title + "</h1>\n";
}

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
// The order here is the order of links in the index. A new topic gets its two pages from the loop
// in addTo, but its picture must be added to helpFiles there by hand.
const std::vector<HelpTopic>& helpTopics()
{
    static const std::vector<HelpTopic> topics = {
        { "HelpScenes", "help_scenes.png", 240, 160, { "寻宝场景", "尋寶場景" },
            { { "在场景里找出下方清单上的物品，找得越快，得分越高。",
                  "在場景裡找出下方清單上的物品，找得越快，得分越高。" },
                { "找不到时可以用提示：放大镜、温度计和闪光都能帮你一把。",
                    "找不到時可以用提示：放大鏡、溫度計和閃光都能幫你一把。" },
                { "每次寻宝要消耗体力，体力会随着时间慢慢恢复。", "每次尋寶要消耗體力，體力會隨著時間慢慢恢復。" } } },
        { "HelpGarden", "help_garden.png", 240, 160, { "装扮花园", "裝扮花園" },
            { { "用寻宝赚来的银币购买建筑和装饰，把它们摆进你的花园。",
                  "用尋寶賺來的銀幣購買建築和裝飾，把它們擺進你的花園。" },
                { "建筑建好后会带来声望，声望越高，能玩的场景就越多。",
                    "建築建好後會帶來聲望，聲望越高，能玩的場景就越多。" },
                { "点一下花园底部的建造按钮，就能打开建筑抽屉。", "點一下花園底部的建造按鈕，就能打開建築抽屜。" } } },
        { "HelpQuests", "help_quests.png", 240, 160, { "任务与奖励", "任務與獎勵" },
            { { "点一下左边的任务图标，看看掌柜需要什么帮助。", "點一下左邊的任務圖示，看看掌櫃需要什麼幫助。" },
                { "完成任务能得到经验、银币，有时还有新的场景。", "完成任務能得到經驗、銀幣，有時還有新的場景。" },
                { "去好友的花园拜访，还能帮他们一起完成挑战。", "去好友的花園拜訪，還能幫他們一起完成挑戰。" } } },
    };
    return topics;
}

std::string helpIndex(bool simplified)
{
    const int e = simplified ? 0 : 1;
    const char* title = simplified ? "游戏帮助" : "遊戲幫助";
    std::string html = helpHead(title, simplified);
    html += "<img src=\"help_banner.png\" width=\"640\" height=\"160\" alt=\"\">\n";
    html += std::string("<p>")
        + (simplified ? "欢迎来到花园！在场景里找出清单上的物品，赚取银币和经验，再用它们装扮你的花园。"
                      : "歡迎來到花園！在場景裡找出清單上的物品，賺取銀幣和經驗，再用它們裝扮你的花園。")
        + "</p>\n";
    html += std::string("<p>") + (simplified ? "点一下想了解的主题：" : "點一下想了解的主題：") + "</p>\n";
    html += "<ul class=\"topics\">\n";
    // Each link stays in the reader's edition and is a bare file name, which works because addTo
    // stores all help files in one folder.
    for (const HelpTopic& topic : helpTopics())
        html += "<li><a href=\"" + helpFile(topic.file, simplified) + "\">" + topic.title[e] + "</a></li>\n";
    return html + "</ul>\n</body>\n</html>\n";
}

std::string helpTopicPage(const HelpTopic& topic, bool simplified)
{
    const int e = simplified ? 0 : 1;
    std::string html = helpHead(topic.title[e], simplified);
    html += std::string("<img src=\"") + topic.picture + "\" width=\"" + std::to_string(topic.pictureWidth)
        + "\" height=\"" + std::to_string(topic.pictureHeight) + "\" alt=\"\">\n";
    for (const auto& line : topic.lines)
        html += std::string("<p>") + line[e] + "</p>\n";
    // The name "HelpIndex" must match the one addTo stores the index under, or the way back
    // breaks.
    html += "<p><a class=\"back\" href=\"" + helpFile("HelpIndex", simplified) + "\">"
        + (simplified ? "返回帮助目录" : "返回幫助目錄") + "</a></p>\n";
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
    { "panel", "HelpView", "a2", { "帮助页面暂时打不开，请稍后再试。", "幫助頁面暫時打不開，請稍後再試。" } },
    // The top bar's tooltips.
    { "panel", "EnergyTooltipController", "a1", { "寻宝要消耗体力，体力会慢慢恢复。", "尋寶要消耗體力，體力會慢慢恢復。" } },
    { "panel", "XPTooltipController", "a1", { "完成场景和建造建筑都能获得经验。", "完成場景和建造建築都能獲得經驗。" } },
    { "panel", "ReputionTooltipController", "a1", { "建造和升级建筑能提高花园的声望。", "建造和升級建築能提高花園的聲望。" } },
    { "panel", "ReputionTooltipController", "a3", { "声望越高，能解锁的场景就越多。", "聲望越高，能解鎖的場景就越多。" } },
};
// clang-format on

} // namespace

// The span points into a constexpr table at namespace scope, so callers may keep it.
std::span<const DemoText> DemoQuestPopups::texts()
{
    return kQuestPopupTexts;
}

// Stops at the first file or asset the builder refuses and returns that status; what was added
// before it is not taken back here.
Status DemoQuestPopups::addTo(ContentBuilder& builder)
{
    // Only the first two flags are given (beard, then armRaised), so the headwear stays at its
    // default, the cap. The guide and the elder rely on the same default.
    const CharacterLook shopkeeper { Rgba { 176, 62, 44 }, Rgba { 132, 40, 28 }, kPopupRim, Rgba { 40, 30, 26 },
        Rgba { 40, 30, 26 }, true, false };
    const CharacterLook guide { Rgba { 60, 120, 170 }, Rgba { 36, 84, 130 }, Rgba { 240, 240, 230 },
        Rgba { 30, 24, 22 }, Rgba { 90, 150, 90 }, false, false };
    // Not const, unlike the other looks, because the second pose below changes armRaised.
    CharacterLook elder { Rgba { 110, 80, 150 }, Rgba { 78, 54, 110 }, kPopupRim, Rgba { 220, 220, 220 },
        Rgba { 60, 40, 90 }, true, false };
    // The other quest givers, in the colours of their quest icons.
    const CharacterLook gardener { Rgba { 150, 110, 60 }, Rgba { 112, 80, 40 }, Rgba { 80, 160, 90 },
        Rgba { 40, 30, 20 }, Rgba { 225, 190, 100 }, false, true, Headwear::StrawHat };
    // Robe and hair repeat the numbers questIcon uses for the same giver, for example { 240, 150,
    // 170 } and { 25, 20, 20 } for the pond girl. Change them in both places, or the icon and the
    // dialogue art no longer match.
    const CharacterLook pondGirl { Rgba { 240, 150, 170 }, Rgba { 200, 100, 130 }, Rgba { 250, 250, 250 },
        Rgba { 25, 20, 20 }, Rgba { 250, 250, 250 }, false, false, Headwear::Buns };
    const CharacterLook caretaker { Rgba { 90, 100, 110 }, Rgba { 64, 72, 80 }, Rgba { 70, 130, 200 },
        Rgba { 235, 235, 235 }, Rgba { 235, 235, 235 }, true, false, Headwear::Bald };
    const CharacterLook clockmaker { Rgba { 50, 70, 140 }, Rgba { 34, 48, 104 }, Rgba { 150, 90, 170 },
        Rgba { 20, 20, 30 }, Rgba { 20, 20, 30 }, false, false, Headwear::ScholarHat, true };
    // The flags are positional, so glasses has to be written out as false to reach teaCup.
    const CharacterLook teaGuest { Rgba { 200, 170, 60 }, Rgba { 160, 130, 40 }, Rgba { 60, 150, 150 },
        Rgba { 90, 50, 25 }, Rgba { 60, 150, 150 }, false, false, Headwear::Topknot, false, true };
    const std::string folder = std::string(kBundleFolder) + "/";
    // The pictures are rendered while this list is built, so the elder's first picture already
    // holds the lowered arm when the flag changes below. Setting the flag earlier would give both
    // files the raised pose.
    std::vector<std::pair<std::string, std::string>> files = {
        { "shopkeeper.png", characterArt(shopkeeper) },
        { "guide.png", characterArt(guide) },
        { "Zezadad.png", characterArt(elder) },
        { "gardener.png", characterArt(gardener) },
        { "pond_girl.png", characterArt(pondGirl) },
        { "caretaker.png", characterArt(caretaker) },
        { "clockmaker.png", characterArt(clockmaker) },
        { "tea_guest.png", characterArt(teaGuest) },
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
    // Served from the content server like every asset, so the catalogue lists them too: the index
    // and its topics in both editions, and their pictures beside them.
    const std::string help = "static/helpview/";
    // These names are what the pages ask for: "help_banner.png" in helpIndex and the others in
    // HelpTopic::picture. Renaming one here alone leaves a page without its picture.
    std::vector<std::pair<std::string, std::string>> helpFiles = {
        { "help_banner.png", helpBanner() },
        { "help_scenes.png", helpScenesPicture() },
        { "help_garden.png", helpGardenPicture() },
        { "help_quests.png", helpQuestsPicture() },
    };
    // Each pass adds one index and a page for each topic. With three topics that makes 2 * (1 + 3)
    // = 8 pages, or 12 help assets with the four pictures, which both editions share.
    for (bool simplified : { true, false }) {
        helpFiles.emplace_back(helpFile("HelpIndex", simplified), helpIndex(simplified));
        for (const HelpTopic& topic : helpTopics())
            helpFiles.emplace_back(helpFile(topic.file, simplified), helpTopicPage(topic, simplified));
    }
    for (const auto& [name, bytes] : helpFiles)
        if (Status added = builder.addAsset(help + name, bytes); !added)
            return added;
    return {};
}

} // namespace tessaly::content
