/*
 * Draws the character portraits and their highlight, builds the list of forbidden garden names as
 * a property list, and holds the wording of the tutorial's popups. DemoTutorialPopups::addTo
 * collects the pictures and the list as name and content pairs, then adds them to the bundle
 * folder one by one until one fails. The texts are not part of that step; callers read them
 * through DemoTutorialPopups::texts().
 */
#include "DemoTutorialPopups.h"

#include "ContentLayout.h"
#include "PngCanvas.h"
#include "XmlEscape.h"

#include <string>
#include <utility>
#include <vector>

namespace tessaly::content {

namespace {

constexpr Rgba kAvatarSkin { 246, 214, 176 };
constexpr Rgba kAvatarInk { 60, 36, 20 };

// The traits that set one portrait apart; face, eyes and mouth are the same for all. The table in
// addTo fills the fields by position, so a new or moved field means changing each of its rows.
struct AvatarLook {
    const char* name;
    Rgba ground, robe, hair;
    bool beard, longHair, crown;
};

// A character's head and shoulders on a round coloured ground.
std::string tutorialAvatar(const AvatarLook& look)
{
    PngCanvas canvas(92, 92);
    canvas.fillEllipse(46, 46, 45, 45, Rgba { 250, 240, 215 });
    canvas.fillEllipse(46, 46, 41, 41, look.ground);
    // The robe's centre lies on the bottom edge of the picture, so just its upper half shows, as
    // shoulders from y 70 down.
    canvas.fillEllipse(46, 92, 32, 22, look.robe);
    // Long hair goes over the robe but under the face. It is 5 pixels wider than the face on each
    // side (24 against 19) and ends at y 80, so it falls onto the shoulders.
    if (look.longHair)
        canvas.fillEllipse(46, 50, 24, 30, look.hair);
    canvas.fillEllipse(46, 44, 19, 22, kAvatarSkin);
    // This cap of hair has to follow the face, since it covers the forehead down to y 36. The eyes
    // begin at 40 and stay clear.
    canvas.fillEllipse(46, 26, 20, 10, look.hair);
    canvas.fillEllipse(39, 43, 3, 3, kAvatarInk);
    canvas.fillEllipse(53, 43, 3, 3, kAvatarInk);
    canvas.fillRect(42, 55, 8, 2, Rgba { 190, 90, 80 });
    if (look.beard)
        canvas.fillTriangle(34, 56, 58, 56, 46, 74, look.hair);
    if (look.crown) {
        // A laurel: two leaf rows over the hair.
        for (int i = 0; i < 5; ++i) {
            // The two rows mirror each other about x 46, as 28 + 64 = 92. With i from 0 to 4 the
            // left leaves move from (28, 28) to (44, 24) and the right ones from (64, 28) to (48,
            // 24), so they rise and nearly meet in the middle.
            canvas.fillEllipse(28 + i * 4, 28 - i, 4, 3, Rgba { 90, 150, 60 });
            canvas.fillEllipse(64 - i * 4, 28 - i, 4, 3, Rgba { 90, 150, 60 });
        }
    }
    return canvas.png();
}

// The ring around the chosen character.
std::string avatarHighlight()
{
    // At 104 pixels against a portrait's 92, the highlight stands out by 6 pixels on each side
    // when both share a centre.
    PngCanvas canvas(104, 104);
    canvas.fillEllipse(52, 52, 52, 52, Rgba { 255, 214, 80 });
    canvas.fillEllipse(52, 52, 47, 47, Rgba { 255, 245, 190 });
    canvas.fillEllipse(52, 52, 44, 44, Rgba { 0, 0, 0, 0 });
    return canvas.png();
}

// clang-format off
const DemoText kTutorialPopupTexts[] = {
    // The welcome (the tutorial's own texts).
    { "tutorial", "TutorialStep_1_Welcome", "title", { "欢迎来到你的花园！", "歡迎來到你的花園！" } },
    { "tutorial", "TutorialStep_1_Welcome", "desc1", { "这片土地等着你来打理：盖房子、种花草，让花园一天比一天热闹。", "這片土地等著你來打理：蓋房子、種花草，讓花園一天比一天熱鬧。" } },
    { "tutorial", "TutorialStep_1_Welcome", "desc2", { "走进神秘的场景，找出藏起来的宝物，赚取银币和声望。", "走進神秘的場景，找出藏起來的寶物，賺取銀幣和聲望。" } },
    { "tutorial", "TutorialStep_1_Welcome", "desc3", { "跟着我，几步就能学会。", "跟著我，幾步就能學會。" } },
    { "tutorial", "TutorialStep_1_Welcome", "buttonCaption", { "开始吧", "開始吧" } },
    // The garden name.
    { "panel", "GardenNamePopUp", "a1", { "给你的花园起个名字，再挑一位主人吧！", "給你的花園起個名字，再挑一位主人吧！" } },
    { "panel", "GardenNamePopUp", "a2", { "选择头像", "選擇頭像" } },
    { "panel", "GardenNamePopUp", "a3", { "花园名称", "花園名稱" } },
    { "panel", "GardenNamePopUp", "a4", { "取消", "取消" } },
    { "panel", "GardenNamePopUp", "a5", { "保存", "儲存" } },
    { "panel", "GardenNamePopUp", "a6", { "名称不能用", "名稱不能用" } },
    { "panel", "GardenNamePopUp", "a7", { "花园名称里有不文明的字词，请换一个名字。", "花園名稱裡有不文明的字詞，請換一個名字。" } },
    { "panel", "GardenNamePopUp", "a8", { "好的", "好的" } },
    { "panel", "GardenNamePopUp", "a9", { "请给花园起一个名字。", "請給花園起一個名字。" } },
    { "panel", "GardenNamePopUp", "a10", { "输入花园名称", "輸入花園名稱" } },
    // The hint unlock: titles 1 goggles, 2 flash, 3 thermometer; descriptions 4, 5, 6 likewise.
    { "panel", "UnlockHintPopup", "a1", { "护目镜解锁了！", "護目鏡解鎖了！" } },
    { "panel", "UnlockHintPopup", "a2", { "闪光解锁了！", "閃光解鎖了！" } },
    { "panel", "UnlockHintPopup", "a3", { "温度计解锁了！", "溫度計解鎖了！" } },
    { "panel", "UnlockHintPopup", "a4", { "戴上护目镜，藏起来的物品会闪闪发光。", "戴上護目鏡，藏起來的物品會閃閃發光。" } },
    { "panel", "UnlockHintPopup", "a5", { "闪光一亮，清单上的几件物品一起现身。", "閃光一亮，清單上的幾件物品一起現身。" } },
    { "panel", "UnlockHintPopup", "a6", { "温度计越热，离物品就越近。", "溫度計越熱，離物品就越近。" } },
    { "panel", "UnlockHintPopup", "a7", { "太好了", "太好了" } },
    // The level-up popup ("%@ %@!" of text 1 and the level makes the title).
    { "panel", "LevelUpPopUp", "a1", { "升到等级", "升到等級" } },
    { "panel", "LevelUpPopUp", "a2", { "奖励", "獎勵" } },
    { "panel", "LevelUpPopUp", "a3", { "商店里新上架", "商店裡新上架" } },
    { "panel", "LevelUpPopUp", "a4", { "下一级解锁", "下一級解鎖" } },
    { "panel", "LevelUpPopUp", "a5", { "告诉好友", "告訴好友" } },
    { "panel", "LevelUpPopUp", "a6", { "继续", "繼續" } },
    { "panel", "LevelUpPopUp", "a7", { "预览", "預覽" } },
};
// clang-format on

} // namespace

// The span refers to a table that lasts as long as the program, so it can be kept without copying.
std::span<const DemoText> DemoTutorialPopups::texts()
{
    return kTutorialPopupTexts;
}

// The list is built on the first call and then shared, so the reference stays valid until the
// program ends. Where the simplified and traditional spellings of a word differ, each needs its
// own entry, as with "贱人" and "賤人".
const std::vector<std::string>& DemoTutorialPopups::forbiddenWords()
{
    static const std::vector<std::string> words { "fuck", "shit", "bitch", "asshole", "傻逼", "他妈的", "王八蛋",
        "混蛋", "妈的", "贱人", "他媽的", "賤人" };
    return words;
}

std::string DemoTutorialPopups::forbiddenWordsPlist()
{
    std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n";
    // Words keep the order of the list. Escaping keeps the document well formed if a word with a
    // character such as & or < is ever added.
    for (const std::string& word : forbiddenWords())
        plist += "  <string>" + escapeXmlText(word) + "</string>\n";
    plist += "</array>\n</plist>\n";
    return plist;
}

Status DemoTutorialPopups::addTo(ContentBuilder& builder)
{
    const AvatarLook looks[] = {
        { "gibson", Rgba { 170, 210, 240 }, Rgba { 60, 90, 150 }, Rgba { 90, 60, 30 }, false, false, false },
        { "eleanor", Rgba { 245, 200, 210 }, Rgba { 170, 60, 90 }, Rgba { 150, 90, 40 }, false, true, false },
        { "quincy", Rgba { 200, 230, 170 }, Rgba { 70, 120, 60 }, Rgba { 40, 30, 20 }, true, false, false },
        { "megan", Rgba { 250, 225, 160 }, Rgba { 200, 120, 40 }, Rgba { 200, 150, 60 }, false, true, false },
        { "lulu", Rgba { 230, 215, 250 }, Rgba { 120, 80, 170 }, Rgba { 20, 20, 20 }, false, true, false },
        { "caesar", Rgba { 235, 235, 235 }, Rgba { 150, 30, 40 }, Rgba { 110, 80, 50 }, false, false, true },
    };
    const std::string folder = std::string(kBundleFolder) + "/";
    std::vector<std::pair<std::string, std::string>> files;
    // The name becomes part of the file name, so "gibson" is stored as "avatar_gibson.png";
    // renaming a look renames its picture.
    for (const AvatarLook& look : looks)
        files.emplace_back("avatar_" + std::string(look.name) + ".png", tutorialAvatar(look));
    files.emplace_back("avatar_highlight.png", avatarHighlight());
    files.emplace_back(kForbiddenWordsFile, forbiddenWordsPlist());
    for (const auto& [name, bytes] : files)
        if (Status added = builder.addFile(folder + name, bytes); !added)
            return added;
    return {};
}

} // namespace tessaly::content
